// A stand-in for the chart library, which cannot run without a real canvas: it keeps the options
// and data each chart was built with, and draws by calling the chart's "draw" hooks.

import type uPlot from 'uplot';

export class FakeUPlot {
  static pxRatio = 1;
  static instances: FakeUPlot[] = [];

  readonly options: uPlot.Options;
  readonly data: uPlot.AlignedData;
  readonly root: HTMLDivElement;
  readonly over: HTMLDivElement;
  destroyed = false;
  sizes: { width: number; height: number }[] = [];
  cursor: { left?: number; top?: number; idx?: number | null } = {};

  constructor(options: uPlot.Options, data: uPlot.AlignedData, target: HTMLElement) {
    this.options = options;
    this.data = data;
    this.root = document.createElement('div');
    this.root.className = 'uplot';
    this.over = document.createElement('div');
    this.root.append(this.over);
    target.append(this.root);
    FakeUPlot.instances.push(this);
    for (const hook of options.hooks?.draw ?? []) hook?.(this as unknown as uPlot);
  }

  destroy(): void {
    this.destroyed = true;
    this.root.remove();
  }

  setSize(size: { width: number; height: number }): void {
    this.sizes.push(size);
  }

  /** Moves the pointer to (left, top) of the plot, nearest to slot `idx`. */
  point(left: number, top: number, idx: number | null): void {
    this.cursor = { left, top, idx };
    for (const hook of this.options.hooks?.setCursor ?? []) hook?.(this as unknown as uPlot);
  }

  static get live(): FakeUPlot[] {
    return FakeUPlot.instances.filter((chart) => !chart.destroyed);
  }
}
