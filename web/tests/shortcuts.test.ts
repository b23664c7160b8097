import { afterEach, describe, expect, it } from 'vitest';

import { isTypingTarget, shortcutFor, shortcutList } from '../src/lib/shortcuts';

function keydown(key: string, target: EventTarget = document.body, init: KeyboardEventInit = {}) {
  const event = new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true, ...init });
  Object.defineProperty(event, 'target', { value: target });
  return event;
}

describe('keyboard shortcuts', () => {
  afterEach(() => {
    document.body.innerHTML = '';
  });

  it('opens the views in sidebar order with "1" to "5"', () => {
    expect(['1', '2', '3', '4', '5'].map((key) => shortcutFor(keydown(key)))).toEqual([
      { kind: 'view', view: 'today' },
      { kind: 'view', view: 'challenges' },
      { kind: 'view', view: 'tasks' },
      { kind: 'view', view: 'stats' },
      { kind: 'view', view: 'settings' },
    ]);
    expect(shortcutFor(keydown('6'))).toBeNull();
    expect(shortcutFor(keydown('0'))).toBeNull();
  });

  it('asks for a new item with a lower-case "n" only', () => {
    expect(shortcutFor(keydown('n'))).toEqual({ kind: 'new' });
    expect(shortcutFor(keydown('N', document.body, { shiftKey: true }))).toBeNull();
  });

  it.each([
    ['Control', { ctrlKey: true }],
    ['Meta', { metaKey: true }],
    ['Alt', { altKey: true }],
  ])('does nothing while %s is held', (_name, modifier) => {
    expect(shortcutFor(keydown('3', document.body, modifier))).toBeNull();
    expect(shortcutFor(keydown('n', document.body, modifier))).toBeNull();
  });

  it.each([
    ['a text input', '<input type="text" />'],
    ['a date input', '<input type="date" />'],
    ['a check box', '<input type="checkbox" />'],
    ['a text area', '<textarea></textarea>'],
    ['a drop-down list', '<select><option>a</option></select>'],
    ['editable content', '<div contenteditable="true"><span>x</span></div>'],
  ])('does nothing while typing in %s', (_name, html) => {
    document.body.innerHTML = html;
    const field = document.body.querySelector('span') ?? document.body.firstElementChild;
    if (!(field instanceof HTMLElement)) throw new Error('no field');
    expect(isTypingTarget(field)).toBe(true);
    expect(shortcutFor(keydown('3', field))).toBeNull();
    expect(shortcutFor(keydown('n', field))).toBeNull();
  });

  it('works on buttons and content that is not editable', () => {
    document.body.innerHTML = '<button>b</button><div contenteditable="false"><p>text</p></div>';
    const button = document.querySelector('button');
    const paragraph = document.querySelector('p');
    if (button === null || paragraph === null) throw new Error('missing');
    expect(shortcutFor(keydown('2', button))).toEqual({ kind: 'view', view: 'challenges' });
    expect(isTypingTarget(paragraph)).toBe(false);
  });

  it('does nothing while the focus is in a field, whatever the event target', () => {
    document.body.innerHTML = '<input />';
    document.querySelector('input')?.focus();
    expect(shortcutFor(keydown('4', document.body))).toBeNull();
  });

  it('lists the shortcuts with "?", which types into fields like any other key', () => {
    expect(shortcutFor(keydown('?', document.body, { shiftKey: true }))).toEqual({ kind: 'help' });
    expect(shortcutFor(keydown('?', document.body, { ctrlKey: true }))).toBeNull();
    document.body.innerHTML = '<input />';
    const input = document.querySelector('input');
    if (input === null) throw new Error('missing');
    expect(shortcutFor(keydown('?', input))).toBeNull();
  });

  it('names every key the window answers to, the views in sidebar order', () => {
    expect(shortcutList.map((entry) => [entry.key, entry.description])).toEqual([
      ['1', 'Ir a Hoy'],
      ['2', 'Ir a Retos'],
      ['3', 'Ir a Tareas'],
      ['4', 'Ir a Estadísticas'],
      ['5', 'Ir a Ajustes'],
      ['n', 'Crear un reto en Retos o una tarea en Tareas'],
      ['?', 'Mostrar esta lista de atajos'],
    ]);
    // Every listed key does what the list says.
    for (const entry of shortcutList) expect(shortcutFor(keydown(entry.key))).not.toBeNull();
  });
});
