import { afterEach, describe, expect, it, vi } from 'vitest';

import { afterFrameShown } from '../src/lib/next-frames';

describe('afterFrameShown', () => {
  afterEach(() => {
    vi.unstubAllGlobals();
    vi.restoreAllMocks();
  });

  it('resolves in the third animation frame from now, not before', async () => {
    const frames: FrameRequestCallback[] = [];
    vi.stubGlobal('requestAnimationFrame', (callback: FrameRequestCallback) => {
      frames.push(callback);
      return frames.length;
    });
    let resolved = false;
    const shown = afterFrameShown().then(() => {
      resolved = true;
    });
    const runFrame = async () => {
      const due = frames.splice(0);
      for (const callback of due) callback(performance.now());
      await Promise.resolve();
    };
    for (let frame = 1; frame < 3; frame += 1) {
      expect(frames).toHaveLength(1);
      await runFrame();
      expect(resolved).toBe(false);
    }
    await runFrame();
    await shown;
    expect(resolved).toBe(true);
  });

  it('resolves after a task when the page is hidden and draws no frames', async () => {
    const frame = vi.fn();
    vi.stubGlobal('requestAnimationFrame', frame);
    vi.spyOn(document, 'hidden', 'get').mockReturnValue(true);
    await afterFrameShown();
    expect(frame).not.toHaveBeenCalled();
  });
});
