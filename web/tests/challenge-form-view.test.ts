import { fireEvent, render, screen } from '@testing-library/svelte';
import type { ComponentProps } from 'svelte';
import { describe, expect, it, vi } from 'vitest';

import type { ChallengeFormResult } from '../src/lib/challenge-form';
import ChallengeForm from '../src/views/challenges/ChallengeForm.svelte';

import { challengeRecord } from './support/records';

function form(props: Partial<ComponentProps<typeof ChallengeForm>> = {}) {
  const onsubmit = vi.fn<(result: ChallengeFormResult) => void>();
  const oncancel = vi.fn();
  const view = render(ChallengeForm, {
    challenge: null,
    today: '2026-11-09',
    onsubmit,
    oncancel,
    ...props,
  });
  return { ...view, onsubmit, oncancel };
}

const alerts = () => screen.queryAllByRole('alert').map((node) => node.textContent);

describe('challenge form', () => {
  it('shows every field with its label, and today as the start of a new challenge', () => {
    form();
    expect(screen.getByLabelText('Nombre')).toHaveProperty('placeholder', 'Ej. Leer 20 minutos');
    expect(screen.getByLabelText('Nombre')).toHaveProperty('maxLength', 120);
    expect(screen.getByLabelText('Descripción (opcional)')).toHaveProperty('rows', 3);
    expect(screen.getByLabelText('Periodicidad')).toHaveProperty('value', 'daily');
    expect(screen.queryByLabelText('Intervalo (días)')).toBeNull();
    expect(screen.getByLabelText('Fecha de inicio')).toHaveProperty('value', '2026-11-09');
    expect(screen.getByRole('group', { name: 'Tipo de duración' })).toBeTruthy();
    expect(
      screen.getByLabelText('Fecha de fin', { selector: 'input[type="radio"]' }),
    ).toHaveProperty('checked', true);
    expect(screen.getByLabelText('Umbral semanal (opcional, 1–7)')).toHaveProperty(
      'placeholder',
      'Ej. 4',
    );
    expect(screen.getByLabelText('Periodo no marcado')).toHaveProperty('value', 'keep_pending');
    expect(screen.getByText('El periodo quedará pendiente hasta que lo marques.')).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Crear reto' })).toBeTruthy();
  });

  it('says nothing before a field is touched, and everything at a submit attempt', async () => {
    const { onsubmit } = form();
    await fireEvent.input(screen.getByLabelText('Umbral semanal (opcional, 1–7)'), {
      target: { value: '9' },
    });
    expect(alerts()).toEqual([]);
    await fireEvent.blur(screen.getByLabelText('Umbral semanal (opcional, 1–7)'));
    expect(alerts()).toEqual(['El umbral semanal debe estar entre 1 y 7.']);
    expect(
      screen.getByLabelText('Umbral semanal (opcional, 1–7)').getAttribute('aria-invalid'),
    ).toBe('true');

    await fireEvent.click(screen.getByRole('button', { name: 'Crear reto' }));
    expect(alerts()).toEqual([
      'El nombre es obligatorio.',
      'Indica la fecha de fin o cambia a número de periodos.',
      'El umbral semanal debe estar entre 1 y 7.',
    ]);
    expect(onsubmit).not.toHaveBeenCalled();
  });

  it('shows the interval for custom challenges and drops its message when going back to daily', async () => {
    form();
    await fireEvent.change(screen.getByLabelText('Periodicidad'), { target: { value: 'custom' } });
    const interval = screen.getByLabelText<HTMLInputElement>('Intervalo (días)');
    // "Personalizada" starts from the smallest interval it allows.
    expect(interval.value).toBe('2');
    await fireEvent.input(interval, { target: { value: '1' } });
    await fireEvent.blur(interval);
    expect(alerts()).toEqual(['El intervalo mínimo es 2 días.']);
    await fireEvent.change(screen.getByLabelText('Periodicidad'), { target: { value: 'daily' } });
    expect(screen.queryByLabelText('Intervalo (días)')).toBeNull();
    expect(alerts()).toEqual([]);
  });

  it('submits the creation input with a fresh UUID when Enter is pressed in a field', async () => {
    const { onsubmit } = form();
    await fireEvent.input(screen.getByLabelText('Nombre'), { target: { value: ' Leer ' } });
    await fireEvent.click(
      screen.getByLabelText('Número de periodos', { selector: 'input[type="radio"]' }),
    );
    await fireEvent.input(screen.getByPlaceholderText('Ej. 30'), { target: { value: '30' } });
    // Enter in a text input submits its form.
    await fireEvent.submit(screen.getByLabelText('Nombre').closest('form') as HTMLFormElement);
    expect(onsubmit).toHaveBeenCalledTimes(1);
    const result = onsubmit.mock.calls[0]?.[0];
    expect(result?.kind).toBe('create');
    if (result?.kind !== 'create') return;
    expect(result.input.id).toMatch(/^[0-9a-f-]{36}$/);
    expect(result.input).toMatchObject({
      name: 'Leer',
      totalPeriods: 30,
      endDate: null,
      startDate: '2026-11-09',
    });
  });

  it('edits: starts from the challenge, sends only the differences, and says so on its button', async () => {
    const challenge = challengeRecord({ name: 'Leer', totalPeriods: 20, endDate: null });
    const { onsubmit } = form({ challenge });
    expect(screen.getByLabelText('Nombre')).toHaveProperty('value', 'Leer');
    expect(screen.getByPlaceholderText('Ej. 30')).toHaveProperty('value', '20');
    await fireEvent.input(screen.getByLabelText('Nombre'), { target: { value: 'Leer más' } });
    await fireEvent.click(screen.getByRole('button', { name: 'Guardar cambios' }));
    expect(onsubmit).toHaveBeenCalledWith({ kind: 'update', patch: { name: 'Leer más' } });
  });

  it('starts afresh for another challenge, but not for a new copy of the same one', async () => {
    const first = challengeRecord({ id: 'a', name: 'Leer' });
    const view = form({ challenge: first });
    await fireEvent.input(screen.getByLabelText('Nombre'), { target: { value: 'Leer mucho' } });
    await view.rerender({ challenge: { ...first } });
    expect(screen.getByLabelText('Nombre')).toHaveProperty('value', 'Leer mucho');
    await view.rerender({ challenge: challengeRecord({ id: 'b', name: 'Correr' }) });
    expect(screen.getByLabelText('Nombre')).toHaveProperty('value', 'Correr');
  });

  it('says "Guardando…" and sends nothing more while busy; "Cancelar" asks to cancel', async () => {
    const { onsubmit, oncancel } = form({ busy: true });
    const button = screen.getByRole<HTMLButtonElement>('button', { name: 'Guardando…' });
    expect(button.disabled).toBe(true);
    await fireEvent.click(screen.getByRole('button', { name: 'Cancelar' }));
    expect(oncancel).toHaveBeenCalledTimes(1);
    expect(onsubmit).not.toHaveBeenCalled();
  });

  it('of a challenge with marks locks its structure and says why, the rest stays editable', async () => {
    const challenge = challengeRecord({ periodicity: 'custom', intervalDays: 3 });
    const { onsubmit } = form({ challenge, locked: true });
    const why =
      'Este reto ya tiene marcas: su inicio, periodicidad, intervalo y duración no se pueden cambiar.';
    expect(screen.getByText(why)).toBeTruthy();
    for (const label of ['Periodicidad', 'Intervalo (días)', 'Fecha de inicio']) {
      const field = screen.getByLabelText<HTMLInputElement>(label);
      expect(field.disabled, label).toBe(true);
      expect(field.getAttribute('aria-describedby'), label).toContain(screen.getByText(why).id);
    }
    expect(
      screen.getByRole<HTMLFieldSetElement>('group', { name: 'Tipo de duración' }).disabled,
    ).toBe(true);
    expect(screen.getByLabelText<HTMLInputElement>('Nombre').disabled).toBe(false);
    await fireEvent.input(screen.getByLabelText('Nombre'), { target: { value: 'Otro nombre' } });
    await fireEvent.submit(screen.getByLabelText('Nombre').closest('form') as HTMLFormElement);
    expect(onsubmit).toHaveBeenCalledWith({ kind: 'update', patch: { name: 'Otro nombre' } });
  });
});
