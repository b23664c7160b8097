// The names and messages of the backup functions of the settings view.

import { dateKey, dayMonthYear, todayKey } from './dates';
import { parseTimestamp } from './timestamp';
import type { BackupContents, DateKey, ImportSummary } from './types';

/** The name the save dialog proposes: "brivel-backup-2026-12-13.json" for that day. */
export function backupFileName(day: DateKey = todayKey()): string {
  return `brivel-backup-${day}.json`;
}

/** "3 retos, 40 marcas, 5 tareas restaurados.": what an import put back. */
export function importedText({ challenges, checkins, tasks }: ImportSummary): string {
  return `${challenges} retos, ${checkins} marcas, ${tasks} tareas restaurados.`;
}

export const exportedText = 'Copia exportada correctamente.';

function counted(count: number, one: string, many: string): string {
  return `${count} ${count === 1 ? one : many}`;
}

/** "3 retos, 40 marcas y 5 tareas": what a backup file holds. */
export function contentsText({ challenges, checkins, tasks }: BackupContents): string {
  const reto = counted(challenges, 'reto', 'retos');
  const marca = counted(checkins, 'marca', 'marcas');
  return `${reto}, ${marca} y ${counted(tasks, 'tarea', 'tareas')}`;
}

const timeFormat = new Intl.DateTimeFormat('es-ES', { hour: '2-digit', minute: '2-digit' });

/** "14 de diciembre de 2026, 10:30" in local time; text that is not a timestamp unchanged. */
export function madeOnText(exportedAt: string): string {
  const moment = parseTimestamp(exportedAt);
  if (moment === null) return exportedAt;
  return `${dayMonthYear(dateKey(moment))}, ${timeFormat.format(moment)}`;
}

export const safetyCopyText =
  'Antes de reemplazarlos, Brivel guarda una copia de seguridad de tus datos actuales.';

export const importConfirmation = {
  title: 'Importar copia',
  message:
    'Esta acción reemplazará todos los retos, marcas, tareas y preferencias actuales. ¿Quieres continuar?',
  confirm: 'Reemplazar datos',
} as const;
