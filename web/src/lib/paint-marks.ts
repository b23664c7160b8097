// Marks in the page's performance timeline the moment a screen is drawn with its data, and
// reports the first such moment of the page's life once on the console (which the desktop shell
// writes to standard output beside its own start-up records).

let reported = false;

/** The frame after the current changes has been drawn: one animation frame, then a task. */
function afterNextPaint(callback: () => void): void {
  requestAnimationFrame(() => {
    setTimeout(callback, 0);
  });
}

/**
 * Records `brivel:NAME` once the screen as it stands now has been drawn; the first record of
 * the page also logs "first data painted: NAME after N ms" (N from the page's time origin).
 */
export function markPainted(name: string, log: (message: string) => void = console.info): void {
  afterNextPaint(() => {
    const mark = performance.mark(`brivel:${name}`);
    if (reported) return;
    reported = true;
    log(`first data painted: ${name} after ${Math.round(mark.startTime)} ms`);
  });
}

/** Forgets that the first paint was reported (tests). */
export function resetPaintMarks(): void {
  reported = false;
}
