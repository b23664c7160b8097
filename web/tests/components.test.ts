import { fireEvent, render, screen } from '@testing-library/svelte';
import { createRawSnippet } from 'svelte';
import { describe, expect, it, vi } from 'vitest';

import Badge from '../src/components/Badge.svelte';
import Button from '../src/components/Button.svelte';
import Card from '../src/components/Card.svelte';
import Checkbox from '../src/components/Checkbox.svelte';
import ConfirmDialog from '../src/components/ConfirmDialog.svelte';
import EmptyState from '../src/components/EmptyState.svelte';
import LoadState from '../src/components/LoadState.svelte';
import Select from '../src/components/Select.svelte';
import Spinner from '../src/components/Spinner.svelte';
import TextInput from '../src/components/TextInput.svelte';

import ModalHarness from './support/ModalHarness.svelte';

const text = (value: string) => createRawSnippet(() => ({ render: () => `<span>${value}</span>` }));

describe('Modal', () => {
  it('asks its owner to close on the close button, the backdrop and the native close request', async () => {
    const requests: string[] = [];
    render(ModalHarness, { busy: true, requests });
    await fireEvent.click(screen.getByText('Abrir'));
    const dialog = screen.getByRole('dialog', { name: 'Editar reto' });
    expect(dialog.hasAttribute('open')).toBe(true);

    await fireEvent.click(screen.getByRole('button', { name: 'Cerrar' }));
    await fireEvent.click(dialog);
    await fireEvent(dialog, new Event('cancel', { cancelable: true }));
    expect(requests).toEqual(['close', 'close', 'close']);
    // The busy owner refused: the dialog is still there.
    expect(screen.getByRole('dialog')).toBe(dialog);

    // A click inside the panel is not a backdrop click.
    await fireEvent.click(screen.getByText('Cuerpo'));
    expect(requests).toHaveLength(3);
  });

  it('prevents the native close on Escape so that the owner decides', async () => {
    render(ModalHarness, { busy: true });
    await fireEvent.click(screen.getByText('Abrir'));
    const cancel = new Event('cancel', { cancelable: true });
    await fireEvent(screen.getByRole('dialog'), cancel);
    expect(cancel.defaultPrevented).toBe(true);
  });

  it('goes away when the owner closes it and gives the focus back', async () => {
    render(ModalHarness);
    const opener = screen.getByText('Abrir');
    opener.focus();
    await fireEvent.click(opener);
    screen.getByText('Guardar').focus();
    await fireEvent.click(screen.getByRole('button', { name: 'Cerrar' }));
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(document.activeElement).toBe(opener);
  });
});

describe('ConfirmDialog', () => {
  it('offers "Cancelar" and "Confirmar" by default and reports the choice', async () => {
    const onconfirm = vi.fn();
    const oncancel = vi.fn();
    render(ConfirmDialog, {
      open: true,
      title: 'Eliminar reto',
      message: 'Esta acción no se puede deshacer.',
      onconfirm,
      oncancel,
    });
    expect(screen.getByRole('dialog', { name: 'Eliminar reto' })).toBeTruthy();
    await fireEvent.click(screen.getByRole('button', { name: 'Confirmar' }));
    await fireEvent.click(screen.getByRole('button', { name: 'Cancelar' }));
    expect(onconfirm).toHaveBeenCalledTimes(1);
    expect(oncancel).toHaveBeenCalledTimes(1);
    expect(screen.getByRole('button', { name: 'Confirmar' }).className).toContain('primary');
  });

  it('takes its own labels and variant, and disables both buttons while busy', () => {
    render(ConfirmDialog, {
      open: true,
      title: 'Importar copia',
      message: '¿Quieres continuar?',
      confirmLabel: 'Reemplazar datos',
      confirmVariant: 'danger',
      busy: true,
      onconfirm: vi.fn(),
      oncancel: vi.fn(),
    });
    const confirm = screen.getByRole<HTMLButtonElement>('button', { name: 'Reemplazar datos' });
    expect(confirm.className).toContain('danger');
    expect(confirm.disabled).toBe(true);
    expect(screen.getByRole<HTMLButtonElement>('button', { name: 'Cancelar' }).disabled).toBe(true);
  });
});

describe('Card', () => {
  it('acts as a button when interactive: Enter and Space do what a click does', async () => {
    const onclick = vi.fn();
    render(Card, { interactive: true, onclick, label: 'Abrir tarea', children: text('Tarea') });
    const card = screen.getByRole('button', { name: 'Abrir tarea' });
    expect(card.tabIndex).toBe(0);
    await fireEvent.keyDown(card, { key: 'Enter' });
    await fireEvent.keyDown(card, { key: ' ' });
    await fireEvent.keyDown(card, { key: 'a' });
    await fireEvent.click(card);
    expect(onclick).toHaveBeenCalledTimes(3);
  });

  it('is a plain surface otherwise', () => {
    render(Card, { children: text('Contenido') });
    expect(screen.queryByRole('button')).toBeNull();
  });
});

describe('EmptyState', () => {
  it.each([
    ['empty', 'inbox'],
    ['check', 'check'],
    ['chart', 'bar-chart'],
    ['whatever', 'alert-circle'],
  ])('shows the icon for "%s"', (icon, drawn) => {
    const { container } = render(EmptyState, { icon, title: 'Sin datos' });
    expect(container.querySelector('svg')?.getAttribute('data-icon')).toBe(drawn);
  });

  it('shows the title and the description when given', () => {
    render(EmptyState, { title: 'Todo al día', description: 'No tienes tareas pendientes.' });
    expect(screen.getByRole('heading', { name: 'Todo al día' })).toBeTruthy();
    expect(screen.getByText('No tienes tareas pendientes.')).toBeTruthy();
  });
});

describe('form controls', () => {
  it('a checkbox has its accessible label, its indeterminate state and reports changes', async () => {
    const onchange = vi.fn();
    render(Checkbox, {
      label: 'Marcar «Leer» como cumplido hoy',
      hideLabel: true,
      indeterminate: true,
      onchange,
    });
    const box = screen.getByRole('checkbox', { name: 'Marcar «Leer» como cumplido hoy' });
    expect((box as HTMLInputElement).indeterminate).toBe(true);
    await fireEvent.click(box);
    expect(onchange).toHaveBeenCalledWith(true);
  });

  it('an invalid text input is marked for assistive technology', async () => {
    const { rerender } = render(TextInput, { 'aria-label': 'Título', invalid: true });
    const input = screen.getByLabelText('Título');
    expect(input.getAttribute('aria-invalid')).toBe('true');
    await rerender({ 'aria-label': 'Título', invalid: false });
    expect(input.hasAttribute('aria-invalid')).toBe(false);
  });

  it('a drop-down list shows its placeholder and options', () => {
    render(Select, {
      label: 'Prioridad',
      placeholder: 'Elige',
      value: 'medium',
      options: [
        { value: 'high', label: 'Alta' },
        { value: 'medium', label: 'Media' },
        { value: 'low', label: 'Baja' },
      ],
    });
    const select = screen.getByLabelText('Prioridad');
    expect([...(select as HTMLSelectElement).options].map((option) => option.text)).toEqual([
      'Elige',
      'Alta',
      'Media',
      'Baja',
    ]);
    expect((select as HTMLSelectElement).value).toBe('medium');
  });

  it('a button is of type button unless stated, with its variant and size', () => {
    render(Button, { variant: 'ghost', size: 'sm', children: text('Ver todos') });
    const button = screen.getByRole('button', { name: 'Ver todos' });
    expect(button.getAttribute('type')).toBe('button');
    expect(button.className).toMatch(/\bghost\b.*\bsm\b/);
  });

  it('a badge is drawn in its variant', () => {
    render(Badge, { variant: 'success', children: text('Cumplido') });
    expect(screen.getByText('Cumplido').parentElement?.className).toMatch(/\bsuccess\b/);
  });

  it('a spinner announces "Cargando…" unless given another label', async () => {
    const { rerender } = render(Spinner, {});
    expect(screen.getByRole('status').textContent.trim()).toBe('Cargando…');
    await rerender({ label: 'Cargando retos…', size: 'lg' });
    expect(screen.getByRole('status').textContent.trim()).toBe('Cargando retos…');
  });
});

describe('LoadState', () => {
  it('shows the spinner while loading, and the failure with a retry that asks again', async () => {
    const onretry = vi.fn();
    const { rerender } = render(LoadState, { error: null, label: 'Cargando retos…', onretry });
    expect(screen.getByRole('status').textContent).toContain('Cargando retos…');
    expect(screen.queryByRole('button', { name: 'Reintentar' })).toBeNull();

    await rerender({ error: 'Error de base de datos.', label: 'Cargando retos…', onretry });
    expect(screen.getByText('Error de base de datos.')).toBeTruthy();
    expect(screen.queryByRole('status')).toBeNull();
    await fireEvent.click(screen.getByRole('button', { name: 'Reintentar' }));
    expect(onretry).toHaveBeenCalledTimes(1);
  });
});
