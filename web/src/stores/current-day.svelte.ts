// The local date the views count as today. It is read when the page starts and moved on by the
// backend's "day-changed", so that what a view works out from today (a card's current period,
// "Cumplido hoy") follows midnight with the window open.

import { todayKey } from '../lib/dates';
import type { DateKey } from '../lib/types';

export class CurrentDay {
  key = $state<DateKey>(todayKey());

  /** Moves to `date`, or to the local date now when none is given. */
  advance(date?: DateKey): void {
    this.key = date ?? todayKey();
  }
}

export const currentDay = new CurrentDay();
