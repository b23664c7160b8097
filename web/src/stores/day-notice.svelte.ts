// The notice at the bottom left that tells the user a new day has begun.

export class DayNotice {
  notice = $state<string | null>(null);

  notify(text: string): void {
    this.notice = text;
  }

  dismiss(): void {
    this.notice = null;
  }
}

export const dayNotice = new DayNotice();
