import { describe, expect, it } from 'vitest';

import { isPriority, priorityLook, priorityOptions } from '../src/lib/task-priority';

describe('task priorities', () => {
  it.each([
    ['high', 'Alta', 'danger'],
    ['medium', 'Media', 'default'],
    ['low', 'Baja', 'info'],
    ['urgent', 'urgent', 'urgent'],
    ['', '', ''],
  ])('%s reads %s in a %s badge', (priority, label, variant) => {
    expect(priorityLook(priority)).toEqual({ label, variant });
  });

  it('offers high, medium and low in the drop-downs, and knows only those', () => {
    expect(priorityOptions).toEqual([
      { value: 'high', label: 'Alta' },
      { value: 'medium', label: 'Media' },
      { value: 'low', label: 'Baja' },
    ]);
    expect(['high', 'medium', 'low', 'toString', 'Alta'].map(isPriority)).toEqual([
      true,
      true,
      true,
      false,
      false,
    ]);
  });
});
