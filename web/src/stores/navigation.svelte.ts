// Which view is shown, and the challenge whose detail screen is open, kept in step with the
// location hash ("#/view" or "#/challenges/<id>").

import { defaultView, isViewId, parseRoute, routeHash, views, type ViewId } from '../lib/routes';

export class Navigation {
  activeView = $state<ViewId>(defaultView);
  detailId = $state<string | null>(null);
  readonly views = views;

  /** Takes the state from the hash; an empty hash becomes the hash of the view shown. */
  start(): void {
    const route = parseRoute(window.location.hash);
    this.activeView = route.view ?? defaultView;
    this.detailId = route.detail;
    if (window.location.hash === '' || window.location.hash === '#') {
      window.history.replaceState(window.history.state, '', routeHash(this.activeView));
    }
  }

  /** Follows hash changes made from outside (history, typed links); returns the undo. */
  follow(): () => void {
    const onHashChange = () => {
      const route = parseRoute(window.location.hash);
      this.activeView = route.view ?? defaultView;
      this.detailId = route.detail;
    };
    window.addEventListener('hashchange', onHashChange);
    return () => {
      window.removeEventListener('hashchange', onHashChange);
    };
  }

  navigate(view: string): void {
    if (!isViewId(view)) return;
    this.activeView = view;
    this.detailId = null;
    this.#writeHash(routeHash(view));
  }

  navigateToDetail(view: ViewId, id: string): void {
    this.activeView = view;
    this.detailId = id;
    this.#writeHash(routeHash(view, id));
  }

  clearDetail(): void {
    this.detailId = null;
    this.#writeHash(routeHash(this.activeView));
  }

  #writeHash(hash: string): void {
    if (window.location.hash !== hash) window.location.hash = hash;
  }
}

export const navigation = new Navigation();
