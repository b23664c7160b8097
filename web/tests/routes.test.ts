import { describe, expect, it } from 'vitest';

import { documentTitle, frameHeading, parseRoute, routeHash, views } from '../src/lib/routes';

describe('parseRoute', () => {
  it.each([
    ['', null, null],
    ['#', null, null],
    ['#/', null, null],
    ['#/today', 'today', null],
    ['#/tasks', 'tasks', null],
    ['#/stats', 'stats', null],
    ['#/settings', 'settings', null],
    ['#challenges', 'challenges', null],
    ['#/challenges/', 'challenges', null],
    ['#/challenges/   ', 'challenges', null],
    ['#/challenges/abc-123', 'challenges', 'abc-123'],
    ['#/challenges/ abc ', 'challenges', 'abc'],
    ['#/challenges/a/b', 'challenges', 'a/b'],
    ['#/nowhere', null, null],
    ['#/nowhere/abc', null, null],
    ['#/Today', null, null],
    ['#//today', null, null],
    ['#/challenges/%20z9%20', 'challenges', 'z9'],
    ['#/challenges/a%20b', 'challenges', 'a b'],
    ['#/challenges/%C3%B1', 'challenges', 'ñ'],
    ['#/challenges/%20%20', 'challenges', null],
    ['#/challenges/%E0%A4%A', 'challenges', null],
    ['#/challenges/100%', 'challenges', null],
  ])('parses %j', (hash, view, detail) => {
    expect(parseRoute(hash)).toEqual({ view, detail });
  });

  it('round-trips every view and a detail through its hash', () => {
    for (const { id } of views)
      expect(parseRoute(routeHash(id))).toEqual({ view: id, detail: null });
    for (const id of ['x1', 'a b', 'a/b', '100%', 'ñ#?'])
      expect(parseRoute(routeHash('challenges', id))).toEqual({ view: 'challenges', detail: id });
  });
});

describe('views and titles', () => {
  it('lists the five views in sidebar order with their labels and icons', () => {
    expect(views.map((view) => [view.id, view.label, view.icon])).toEqual([
      ['today', 'Hoy', 'sun'],
      ['challenges', 'Retos', 'flag'],
      ['tasks', 'Tareas', 'check-square'],
      ['stats', 'Estadísticas', 'bar-chart'],
      ['settings', 'Ajustes', 'settings'],
    ]);
  });

  it('names the document after the view, or the challenge detail', () => {
    expect(views.map((view) => documentTitle(view.id, null))).toEqual([
      'Hoy · Brivel',
      'Retos · Brivel',
      'Tareas · Brivel',
      'Estadísticas · Brivel',
      'Ajustes · Brivel',
    ]);
    expect(documentTitle('challenges', 'abc')).toBe('Detalle del reto · Brivel');
    expect(frameHeading('challenges', 'abc')).toBe('Detalle del reto');
  });

  it('ignores a detail on views without a detail screen', () => {
    expect(frameHeading('tasks', 'abc')).toBe('Tareas');
  });
});
