// Demo data for the screenshots of the README and the metadata: a few challenges with some weeks
// of history, marked on the days they were done (the program run under faketime on each day),
// and tasks of the kinds a person keeps: overdue, due today, later, without a date, completed.

import { randomUUID } from 'node:crypto';

import { addDays, batch, dayOf, line, mondayOf, today } from './seed.mjs';

/** Fills the empty data directory `dataDir` with the demo data. */
export function seedDemo(dataDir) {
  // Each challenge: its definition, and which of its periods were done (by index).
  const challenges = [
    {
      name: 'Leer 20 minutos',
      description: 'Antes de dormir, sin pantallas.',
      periodicity: 'daily',
      start: addDays(today, -97),
      totalPeriods: 365,
      done: (i) => i % 9 !== 4 && !(i > 40 && i < 46),
      every: 1,
    },
    {
      name: 'Correr 5 km',
      description: null,
      periodicity: 'weekly',
      start: addDays(mondayOf(today), -7 * 15),
      totalPeriods: 40,
      done: (i) => i % 5 !== 2,
      every: 7,
    },
    {
      name: 'Meditar 10 minutos',
      description: 'Por la mañana.',
      periodicity: 'daily',
      start: addDays(today, -33),
      totalPeriods: 60,
      done: (i) => i % 6 !== 5,
      every: 1,
    },
    {
      name: 'Llamar a la familia',
      description: null,
      periodicity: 'custom',
      intervalDays: 3,
      start: addDays(today, -62),
      totalPeriods: 50,
      done: (i) => i % 4 !== 3,
      every: 3,
    },
    {
      name: 'Estudiar inglés',
      description: 'Una lección de la aplicación y diez palabras nuevas.',
      periodicity: 'daily',
      start: addDays(today, -20),
      endDate: addDays(today, 70),
      done: (i) => i % 7 !== 6,
      every: 1,
    },
  ].map((c) => ({ ...c, id: randomUUID() }));

  const setup = challenges.map((c) =>
    line('create_challenge', {
      input: {
        id: c.id,
        name: c.name,
        description: c.description,
        periodicity: c.periodicity,
        intervalDays: c.intervalDays ?? 1,
        startDate: c.start,
        endDate: c.endDate ?? null,
        totalPeriods: c.totalPeriods ?? null,
        missedPolicy: 'mark_missed',
      },
    }),
  );
  const tasks = [
    { title: 'Renovar el DNI', due: -2, priority: 'high' },
    { title: 'Pagar la factura de la luz', due: 0, priority: 'high' },
    { title: 'Preparar la presentación del lunes', due: 2, priority: 'medium' },
    {
      title: 'Comprar el regalo de cumpleaños de Ana',
      due: 5,
      priority: 'low',
    },
    { title: 'Pedir cita con el dentista', due: 9, priority: 'medium' },
    { title: 'Ordenar las fotos del verano', due: null, priority: 'low' },
    {
      title: 'Revisar el seguro del coche',
      due: -20,
      priority: 'medium',
      completed: -19,
    },
    {
      title: 'Devolver los libros a la biblioteca',
      due: -6,
      priority: 'low',
      completed: -7,
    },
  ].map((t) => ({ ...t, id: randomUUID() }));
  for (const t of tasks) {
    setup.push(
      line('create_task', {
        input: {
          id: t.id,
          title: t.title,
          notes: null,
          dueDate: t.due === null ? null : addDays(today, t.due),
          priority: t.priority,
        },
      }),
    );
  }
  batch(dataDir, setup, addDays(today, -100));

  const byDay = new Map();
  const on = (day, cmd, args) => {
    if (day >= today) return; // today's marks are left to the person looking at "Hoy"
    if (!byDay.has(day)) byDay.set(day, []);
    byDay.get(day).push(line(cmd, args));
  };
  for (const c of challenges) {
    for (let i = 0; addDays(c.start, i * c.every) < today; i += 1) {
      // The last ten days all done: a streak running into today.
      if (c.done(i) || addDays(c.start, i * c.every) >= addDays(today, -10)) {
        on(addDays(c.start, i * c.every + c.every - 1), 'set_period_status', {
          input: { challengeId: c.id, periodIndex: i, status: 'done' },
        });
      }
    }
  }
  for (const t of tasks) {
    if (t.completed !== undefined) {
      on(addDays(today, t.completed), 'set_task_completed', {
        id: t.id,
        completed: true,
      });
    }
  }
  for (const day of [...byDay.keys()].sort()) batch(dataDir, byDay.get(day), day);
  // Today: one daily challenge done, the current week and the current three days done too (so
  // the streak runs into today), two daily challenges still to mark.
  const current = (c) => Math.floor((dayOf(today) - dayOf(c.start)) / c.every);
  batch(
    dataDir,
    [challenges[0], challenges[1], challenges[3]].map((c) =>
      line('set_period_status', {
        input: { challengeId: c.id, periodIndex: current(c), status: 'done' },
      }),
    ),
  );
}
