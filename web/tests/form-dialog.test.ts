import { fireEvent, render, screen } from '@testing-library/svelte';
import { describe, expect, it, vi } from 'vitest';

import TaskFormDialog from '../src/views/tasks/TaskFormDialog.svelte';

const discardTitle = '¿Descartar los cambios?';

function showForm() {
  const onclose = vi.fn();
  render(TaskFormDialog, { open: true, task: null, onclose, onsaved: vi.fn() });
  const dialog = screen.getByRole('dialog', { name: 'Nueva tarea' });
  const closeWays: [string, () => Promise<unknown>][] = [
    ['Escape', () => fireEvent(dialog, new Event('cancel', { cancelable: true }))],
    ['backdrop', () => fireEvent.click(dialog)],
    ['close button', () => fireEvent.click(screen.getByRole('button', { name: 'Cerrar' }))],
  ];
  return { onclose, closeWays };
}

describe('a form dialog', () => {
  it('with nothing typed closes at once, whichever way', async () => {
    const { onclose, closeWays } = showForm();
    for (const [, close] of closeWays) await close();
    expect(onclose).toHaveBeenCalledTimes(3);
    expect(screen.queryByText(discardTitle)).toBeNull();
  });

  it('with something typed asks first; keeping on leaves the text, discarding closes', async () => {
    const { onclose, closeWays } = showForm();
    const title = screen.getByLabelText('Título');
    await fireEvent.input(title, { target: { value: 'Llamar al dentista' } });
    for (const [way, close] of closeWays) {
      await close();
      expect(screen.getByRole('dialog', { name: discardTitle }), way).toBeTruthy();
      expect(onclose, way).not.toHaveBeenCalled();
      await fireEvent.click(screen.getByRole('button', { name: 'Seguir editando' }));
      expect(screen.queryByRole('dialog', { name: discardTitle }), way).toBeNull();
      expect((title as HTMLInputElement).value).toBe('Llamar al dentista');
    }
    await closeWays[0]?.[1]();
    await fireEvent.click(screen.getByRole('button', { name: 'Descartar' }));
    expect(onclose).toHaveBeenCalledTimes(1);
  });

  it('typed back to how it started counts as nothing typed', async () => {
    const { onclose, closeWays } = showForm();
    const title = screen.getByLabelText('Título');
    await fireEvent.input(title, { target: { value: 'x' } });
    await fireEvent.input(title, { target: { value: '' } });
    await closeWays[0]?.[1]();
    expect(onclose).toHaveBeenCalledTimes(1);
  });
});
