// The heat map's cells and its table, written straight into the DOM. A year is 365 cells and
// over a thousand table cells; made in one pass they cost a fraction of one reactive block
// each, and they change only when the figures do. A refresh over the same days updates the
// cells in place, so the focus stays where the keyboard left it.

import { cellLabel, cellStep, heatRows, levelTexts, type HeatCell } from '../../lib/heatmap';

export class HeatmapCells {
  #grid: HTMLElement;
  /** The cell elements in date order: `elements[cell.index]`. */
  #elements: HTMLElement[] = [];

  constructor(grid: HTMLElement) {
    this.#grid = grid;
  }

  element(index: number): HTMLElement | undefined {
    return this.#elements[index];
  }

  /** Shows `cells`; the cell at `focusIndex` is the grid's one tab stop. */
  render(cells: readonly HeatCell[], focusIndex: number): void {
    const sameDays =
      cells.length === this.#elements.length &&
      cells.every((cell, i) => this.#elements[i]?.dataset['date'] === cell.date);
    if (sameDays) {
      cells.forEach((cell, i) => {
        const element = this.#elements[i];
        if (element !== undefined) describe(element, cell);
      });
    } else {
      const hadFocus = this.#grid.contains(document.activeElement);
      this.#build(cells);
      if (hadFocus) this.element(focusIndex)?.focus({ preventScroll: true });
    }
    this.setFocusable(focusIndex);
  }

  /** Makes the cell at `index` the one reached by Tab. */
  setFocusable(index: number): void {
    this.#elements.forEach((element, i) => {
      const tabIndex = i === index ? 0 : -1;
      if (element.tabIndex !== tabIndex) element.tabIndex = tabIndex;
    });
  }

  #build(cells: readonly HeatCell[]): void {
    const rows = Array.from({ length: heatRows }, (_, row) => {
      const element = document.createElement('div');
      element.className = 'row';
      element.setAttribute('role', 'row');
      element.style.top = `${row * cellStep}px`;
      return element;
    });
    this.#elements = cells.map((cell) => {
      const element = document.createElement('div');
      element.setAttribute('role', 'gridcell');
      element.tabIndex = -1;
      element.dataset['index'] = String(cell.index);
      element.dataset['date'] = cell.date;
      element.style.left = `${cell.column * cellStep}px`;
      describe(element, cell);
      rows[cell.row]?.append(element);
      return element;
    });
    this.#grid.replaceChildren(...rows);
  }
}

function describe(element: HTMLElement, cell: HeatCell): void {
  const className = `cell level-${cell.level}`;
  if (element.className !== className) element.className = className;
  const label = cellLabel(cell);
  if (element.getAttribute('aria-label') !== label) element.setAttribute('aria-label', label);
}

/** One row per cell in date order: the date key, the count and the level text. */
export function renderTableRows(body: HTMLElement, cells: readonly HeatCell[]): void {
  const rows = cells.map((cell) => {
    const row = document.createElement('tr');
    for (const text of [cell.date, String(cell.count), levelTexts[cell.level]]) {
      const data = document.createElement('td');
      data.textContent = text;
      row.append(data);
    }
    return row;
  });
  body.replaceChildren(...rows);
}
