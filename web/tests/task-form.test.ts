import { describe, expect, it } from 'vitest';

import { unreadableValue } from '../src/components/field';
import {
  dueDateError,
  emptyTaskForm,
  newTaskInput,
  taskFormFrom,
  taskPatch,
  titleError,
  type StoredTaskFields,
  type TaskFormValues,
} from '../src/lib/task-form';
import type { UpdateTaskDto } from '../src/lib/types';

describe('the task form title, checked on submit', () => {
  it.each([
    ['', 'El título es obligatorio.'],
    ['   \n\t ', 'El título es obligatorio.'],
    ['Llamar al dentista', null],
    ['  Llamar  ', null],
    ['x'.repeat(200), null],
    [`  ${'x'.repeat(200)}  `, null],
    ['x'.repeat(201), 'El título no puede superar los 200 caracteres.'],
    // Characters, not UTF-16 units: 200 emoji fit, 201 do not.
    ['😀'.repeat(200), null],
    ['😀'.repeat(201), 'El título no puede superar los 200 caracteres.'],
  ])('%j gives %j', (title, message) => {
    expect(titleError(title)).toBe(message);
  });
});

describe('the values a task form starts from', () => {
  it('are empty with medium priority for a new task', () => {
    expect(taskFormFrom(null)).toEqual({ title: '', notes: '', dueDate: '', priority: 'medium' });
    expect(emptyTaskForm()).toEqual(taskFormFrom(null));
  });

  it('are the stored fields of an edited task, absent values as empty texts', () => {
    expect(
      taskFormFrom({ title: ' Pagar ', notes: null, dueDate: '2026-11-20', priority: 'high' }),
    ).toEqual({ title: ' Pagar ', notes: '', dueDate: '2026-11-20', priority: 'high' });
  });
});

describe('a new task from the form', () => {
  it.each<[Partial<TaskFormValues>, object]>([
    [
      { title: '  Comprar pan ', notes: '', dueDate: '' },
      { title: 'Comprar pan', notes: null, dueDate: null, priority: 'medium' },
    ],
    [
      { title: 'Informe', notes: '  con anexos \n', dueDate: '2026-12-01', priority: 'high' },
      { title: 'Informe', notes: 'con anexos', dueDate: '2026-12-01', priority: 'high' },
    ],
    [
      { title: 'x', notes: '   ' },
      { title: 'x', notes: null, dueDate: null, priority: 'medium' },
    ],
  ])('%o is sent as %o', (values, sent) => {
    expect(newTaskInput('id-1', { ...emptyTaskForm(), ...values })).toEqual({
      id: 'id-1',
      ...sent,
    });
  });
});

describe('the patch of an edit: only what changed', () => {
  const stored: StoredTaskFields = {
    title: 'Pagar la luz',
    notes: 'Antes del 20',
    dueDate: '2026-11-20',
    priority: 'medium',
  };
  const undated: StoredTaskFields = { title: 'Leer', notes: null, dueDate: null, priority: 'low' };

  it.each<[string, StoredTaskFields, Partial<TaskFormValues>, UpdateTaskDto]>([
    ['nothing changed', stored, {}, {}],
    ['a new title, trimmed', stored, { title: '  Pagar el agua ' }, { title: 'Pagar el agua' }],
    ['the same title with blanks around', stored, { title: '  Pagar la luz  ' }, {}],
    [
      'a stored title with blanks, sent trimmed',
      { ...stored, title: ' Pagar ' },
      { title: ' Pagar ' },
      { title: 'Pagar' },
    ],
    ['another priority', stored, { priority: 'high' }, { priority: 'high' }],
    ['another due date', stored, { dueDate: '2026-11-25' }, { dueDate: '2026-11-25' }],
    ['the due date cleared', stored, { dueDate: '' }, { dueDate: null }],
    ['no due date on either side', undated, { dueDate: '' }, {}],
    ['a first due date', undated, { dueDate: '2026-11-10' }, { dueDate: '2026-11-10' }],
    ['the notes emptied', stored, { notes: '' }, { notes: null }],
    ['the notes blanked', stored, { notes: '   ' }, { notes: null }],
    ['the same notes with blanks around', stored, { notes: ' Antes del 20\n' }, {}],
    ['new notes, trimmed', stored, { notes: ' Llamar antes ' }, { notes: 'Llamar antes' }],
    ['no notes on either side', undated, { notes: '' }, {}],
    [
      'everything',
      stored,
      { title: 'Luz', notes: 'Ya', dueDate: '', priority: 'low' },
      { title: 'Luz', priority: 'low', dueDate: null, notes: 'Ya' },
    ],
  ])('%s', (_, task, changes, patch) => {
    const values = { ...taskFormFrom(task), ...changes };
    expect(taskPatch(values, task)).toStrictEqual(patch);
  });
});

describe('the due date as typed', () => {
  it.each([
    ['', null],
    ['2026-12-20', null],
    [unreadableValue, 'La fecha límite no es válida.'],
    ['2026-02-30', 'La fecha límite no es válida.'],
  ])('%j: %j', (typed, message) => {
    expect(dueDateError(typed)).toBe(message);
  });
});
