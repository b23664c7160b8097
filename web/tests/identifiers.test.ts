import { describe, expect, it, vi } from 'vitest';

import { timestampNow } from '../src/lib/timestamp';
import { newUuid } from '../src/lib/uuid';

const uuidV4 = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;

describe('new identifiers', () => {
  it('are random UUID version 4 texts', () => {
    const ids = Array.from({ length: 50 }, () => newUuid());
    for (const id of ids) expect(id).toMatch(uuidV4);
    expect(new Set(ids).size).toBe(50);
  });

  it('are made from random bytes where randomUUID is missing', () => {
    const own = Object.getOwnPropertyDescriptor(crypto, 'randomUUID');
    Object.defineProperty(crypto, 'randomUUID', { value: undefined, configurable: true });
    const bytes = vi.spyOn(crypto, 'getRandomValues');
    try {
      const ids = Array.from({ length: 50 }, () => newUuid());
      for (const id of ids) expect(id).toMatch(uuidV4);
      expect(new Set(ids).size).toBe(50);
      expect(bytes).toHaveBeenCalledTimes(50);
    } finally {
      if (own === undefined) Reflect.deleteProperty(crypto, 'randomUUID');
      else Object.defineProperty(crypto, 'randomUUID', own);
    }
  });
});

describe('timestamps', () => {
  it.each([
    ['2026-11-09T08:15:00.000Z', '2026-11-09T08:15:00Z'],
    ['2026-11-09T08:15:59.999Z', '2026-11-09T08:15:59Z'],
    ['2026-03-29T01:30:00.000+01:00', '2026-03-29T00:30:00Z'],
  ])('%s is written %s', (moment, text) => {
    expect(timestampNow(new Date(moment))).toBe(text);
  });
});
