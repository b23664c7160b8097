// A row or button that was just clicked to change something stays where it is, and deaf to
// further clicks, for a moment after the change began: long enough that the second click of a
// double click lands on it and does nothing, instead of on whatever would have slid under the
// pointer once it moved away (the next task, say, ticked without the user meaning to).

/** Milliseconds; beyond the usual double-click time of desktops (400 to 500 ms). */
export const changeHoldMs = 600;

/** Resolves with `change`'s result once it settled and at least `ms` passed since this call. */
export async function heldChange<T>(change: Promise<T>, ms: number = changeHoldMs): Promise<T> {
  const [result] = await Promise.all([
    change,
    new Promise((resolve) => {
      setTimeout(resolve, ms);
    }),
  ]);
  return result;
}
