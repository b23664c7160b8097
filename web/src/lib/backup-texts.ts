// The names and messages of the backup functions of the settings view.

import { todayKey } from './dates';
import type { DateKey, ImportSummary } from './types';

/** The name the save dialog proposes: "brivel-backup-2026-12-13.json" for that day. */
export function backupFileName(day: DateKey = todayKey()): string {
  return `brivel-backup-${day}.json`;
}

/** "3 retos, 40 marcas, 5 tareas restaurados.": what an import put back. */
export function importedText({ challenges, checkins, tasks }: ImportSummary): string {
  return `${challenges} retos, ${checkins} marcas, ${tasks} tareas restaurados.`;
}

export const exportedText = 'Copia exportada correctamente.';

export const importConfirmation = {
  title: 'Importar copia',
  message:
    'Esta acción reemplazará todos los retos, marcas, tareas y preferencias actuales. ¿Quieres continuar?',
  confirm: 'Reemplazar datos',
} as const;
