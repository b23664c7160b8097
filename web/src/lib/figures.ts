// The texts of a summary figure card: its value, and the change line under it (arrow, signed
// amount, tone, and the sentence that assistive technology reads and the tooltip shows).

/** The label of a change that was not given one of its own. */
export const defaultChangeLabel = 'frente al periodo anterior';

/** "—" when absent or not finite; whole numbers as they are; others with one decimal, no ".0". */
export function formatFigureValue(value: number | null | undefined): string {
  if (value === null || value === undefined || !Number.isFinite(value)) return '—';
  if (Number.isInteger(value)) return String(value);
  return value.toFixed(1).replace(/\.0$/, '');
}

export type ChangeTone = 'none' | 'up' | 'down';

export interface ChangeLine {
  tone: ChangeTone;
  /** "▲", "▼", or empty without change. */
  arrow: string;
  /** "+10%", "−2.5%", or "Sin cambios". */
  amount: string;
  label: string;
  /** The accessible label and tooltip: "Cumplimiento global bajó 10 % frente a ….". */
  description: string;
}

/** The change line of a card; null when there is no change to show. */
export function changeLine(
  change: number | null | undefined,
  title: string,
  unit: string,
  label: string = defaultChangeLabel,
): ChangeLine | null {
  if (change === null || change === undefined || !Number.isFinite(change)) return null;
  if (change === 0) {
    return {
      tone: 'none',
      arrow: '',
      amount: 'Sin cambios',
      label,
      description: `Sin cambios ${label}.`,
    };
  }
  const up = change > 0;
  const magnitude = formatFigureValue(Math.abs(change));
  return {
    tone: up ? 'up' : 'down',
    arrow: up ? '▲' : '▼',
    amount: `${up ? '+' : '−'}${magnitude}${unit}`,
    label,
    description: `${[title, up ? 'subió' : 'bajó', magnitude, unit, label].filter(Boolean).join(' ')}.`,
  };
}
