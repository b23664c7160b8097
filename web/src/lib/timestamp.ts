// Timestamps the way the backend writes them: RFC 3339 in UTC, whole seconds, suffix "Z".

import type { Timestamp } from './types';

/** "2026-11-09T08:15:00Z" for `now` (the fraction of the second is dropped, not rounded). */
export function timestampNow(now: Date = new Date()): Timestamp {
  return `${now.toISOString().slice(0, 19)}Z`;
}
