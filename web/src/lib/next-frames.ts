// Waiting for the screen: in the desktop window the program's main thread both puts the page's
// frames on the screen and answers its commands, so a long command that arrives while a frame is
// on its way keeps that frame off the screen until the command ends.

/** Animation frames waited for: the next one (drawn), one the window took it by, one to spare. */
const framesToWait = 3;

/**
 * Resolves at the start of the third animation frame from now. The page draws a frame only once
 * the window took the one before, so by the second the screen as it stands now has been handed
 * over; the third leaves the window a frame's time to show it. Without animation frames (a
 * hidden page), after a task.
 */
export function afterFrameShown(): Promise<void> {
  return new Promise((resolve) => {
    if (typeof requestAnimationFrame !== 'function' || document.hidden) {
      setTimeout(resolve, 0);
      return;
    }
    let left = framesToWait;
    const frame = () => {
      left -= 1;
      if (left === 0) resolve();
      else requestAnimationFrame(frame);
    };
    requestAnimationFrame(frame);
  });
}
