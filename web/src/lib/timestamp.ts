// Timestamps as the backend writes them: RFC 3339 in UTC with whole seconds and "Z".

import type { Timestamp } from './types';

export function utcTimestamp(now: Date = new Date()): Timestamp {
  return now.toISOString().replace(/\.\d+Z$/, 'Z');
}
