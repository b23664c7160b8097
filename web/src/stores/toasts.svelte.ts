// The toast queue: short messages at the bottom right, newest last, each removed after its
// lifetime or at once by its close button. A few quick changes must not bury the view under
// their toasts: at most `maxShownToasts` are shown (a new one pushes the oldest out), and a
// toast equal to one on screen (same severity and text) renews that one's lifetime instead of
// stacking a copy.

export type ToastSeverity = 'success' | 'error' | 'info';

export interface Toast {
  id: number;
  severity: ToastSeverity;
  message: string;
}

/** Milliseconds a toast stays on screen. */
export const toastLifetime: Record<ToastSeverity, number> = {
  success: 4000,
  info: 4000,
  error: 6000,
};

/** How many toasts are on screen at the most. */
export const maxShownToasts = 3;

export class ToastQueue {
  items = $state<Toast[]>([]);
  #nextId = 1;
  // Bookkeeping only: nothing renders the timers, so they need no reactivity.
  // eslint-disable-next-line svelte/prefer-svelte-reactivity
  #timers = new Map<number, ReturnType<typeof setTimeout>>();

  success(message: string): number {
    return this.#push('success', message);
  }

  error(message: string): number {
    return this.#push('error', message);
  }

  info(message: string): number {
    return this.#push('info', message);
  }

  dismiss(id: number): void {
    const timer = this.#timers.get(id);
    if (timer !== undefined) clearTimeout(timer);
    this.#timers.delete(id);
    this.items = this.items.filter((toast) => toast.id !== id);
  }

  /** Empties the queue and starts the ids at 1 again (a new page run; tests). */
  reset(): void {
    for (const timer of this.#timers.values()) clearTimeout(timer);
    this.#timers.clear();
    this.items = [];
    this.#nextId = 1;
  }

  #push(severity: ToastSeverity, message: string): number {
    const shown = this.items.find(
      (toast) => toast.severity === severity && toast.message === message,
    );
    const id = shown?.id ?? this.#nextId++;
    if (shown === undefined) {
      this.items.push({ id, severity, message });
      for (const old of this.items.slice(0, -maxShownToasts)) this.dismiss(old.id);
    }
    clearTimeout(this.#timers.get(id));
    this.#timers.set(
      id,
      setTimeout(() => {
        this.dismiss(id);
      }, toastLifetime[severity]),
    );
    return id;
  }
}

export const toasts = new ToastQueue();
