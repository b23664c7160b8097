// Keeps the stores fresh from backend events: "data-changed" invalidates the stores its scope
// touches, "day-changed" shows the day notice, moves the current day on and reloads every store
// whose content depends on the date. The frame subscribes once, before its views ask for their
// data, and unsubscribes when it is taken down.

import { backend, type Unlisten } from '../lib/backend';
import type { BackendEvents, DataScope } from '../lib/types';

import { challenges } from './challenges.svelte';
import { currentDay } from './current-day.svelte';
import { dayNotice } from './day-notice.svelte';
import { pauses } from './pauses.svelte';
import { settings } from './settings.svelte';
import { statistics } from './statistics.svelte';
import { tasks } from './tasks.svelte';
import { today } from './today.svelte';

export const newDayNotice = 'Nuevo día: se actualizaron tus retos';

interface Invalidatable {
  invalidate(): Promise<void>;
}

/** Which stores each scope invalidates, in this order. */
export const scopeTable: Record<DataScope, () => Invalidatable[]> = {
  all: () => [today, challenges, tasks, statistics, settings, pauses],
  challenges: () => [challenges, today, statistics, pauses],
  tasks: () => [tasks, today, statistics],
  settings: () => [settings],
};

function isScope(value: string): value is DataScope {
  return Object.hasOwn(scopeTable, value);
}

/** A missing payload or scope counts as "all"; a scope nobody knows changes nothing. */
export function onDataChanged(payload: BackendEvents['data-changed']): void {
  const scope = payload?.scope ?? 'all';
  if (typeof scope !== 'string' || !isScope(scope)) return;
  for (const store of scopeTable[scope]()) void store.invalidate();
}

/**
 * Today and the statistics load again; the tasks (their urgency classes) and the challenges
 * (the cards' current periods) load again when they were loaded. All at once; the stores keep
 * their own errors, so no reload can reject.
 */
export function onDayChanged(payload?: BackendEvents['day-changed']): Promise<void> {
  dayNotice.notify(newDayNotice);
  const date = payload?.date;
  currentDay.advance(typeof date === 'string' ? date : undefined);
  return Promise.all([
    today.load(),
    statistics.load(),
    tasks.invalidate(),
    challenges.invalidate(),
    pauses.invalidate(),
  ]).then(() => undefined);
}

interface Subscription {
  ready: Promise<void>;
  cancelled: boolean;
  made: Unlisten[];
}

let current: Subscription | null = null;

function undo(subscription: Subscription): void {
  for (const unlisten of subscription.made.splice(0)) {
    try {
      unlisten();
    } catch (error: unknown) {
      console.error(error);
    }
  }
}

async function subscribe(subscription: Subscription): Promise<void> {
  // Both asked for at once, in this call: the window's bridge registers a listener as it is
  // asked, so an event sent after this call is heard, even before the promises settle.
  const asked = [
    backend().listen('data-changed', onDataChanged),
    backend().listen('day-changed', (payload) => void onDayChanged(payload)),
  ].map((made) =>
    made.then((unlisten) => {
      subscription.made.push(unlisten);
      if (subscription.cancelled) undo(subscription);
    }),
  );
  const failed = (await Promise.allSettled(asked)).find((result) => result.status === 'rejected');
  if (failed === undefined) return;
  // Without events the views still work, only without automatic refresh.
  console.error(failed.reason);
  undo(subscription);
  if (current === subscription) current = null;
}

/**
 * Subscribes to "data-changed" and "day-changed". While the subscriptions exist (or are being
 * made) a second call returns the same promise; when one fails, those already made are undone.
 */
export function subscribeRefresh(): Promise<void> {
  if (current !== null) return current.ready;
  const subscription: Subscription = { ready: Promise.resolve(), cancelled: false, made: [] };
  current = subscription;
  subscription.ready = subscribe(subscription);
  return subscription.ready;
}

/** Undoes the subscriptions, also those still being made. */
export function unsubscribeRefresh(): void {
  const subscription = current;
  if (subscription === null) return;
  current = null;
  subscription.cancelled = true;
  undo(subscription);
}
