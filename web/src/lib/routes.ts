// The five views, the location hash that names them, and the document titles.

export type ViewId = 'today' | 'challenges' | 'tasks' | 'stats' | 'settings';
export type ViewIcon = 'sun' | 'flag' | 'check-square' | 'bar-chart' | 'settings';

export interface ViewEntry {
  id: ViewId;
  label: string;
  icon: ViewIcon;
}

/** Fixed order: the sidebar and the number shortcuts "1" to "5" follow it. */
export const views: readonly ViewEntry[] = [
  { id: 'today', label: 'Hoy', icon: 'sun' },
  { id: 'challenges', label: 'Retos', icon: 'flag' },
  { id: 'tasks', label: 'Tareas', icon: 'check-square' },
  { id: 'stats', label: 'Estadísticas', icon: 'bar-chart' },
  { id: 'settings', label: 'Ajustes', icon: 'settings' },
];

export const defaultView: ViewId = 'today';

export function isViewId(value: string): value is ViewId {
  return views.some((view) => view.id === value);
}

export function viewLabel(id: ViewId): string {
  return views.find((view) => view.id === id)?.label ?? id;
}

export interface Route {
  view: ViewId | null;
  detail: string | null;
}

/** "#/view" or "#/view/detail"; anything that names no view gives no view and no detail. */
export function parseRoute(hash: string): Route {
  let rest = hash.startsWith('#') ? hash.slice(1) : hash;
  if (rest.startsWith('/')) rest = rest.slice(1);
  if (rest === '') return { view: null, detail: null };
  const slash = rest.indexOf('/');
  if (slash === -1) return { view: isViewId(rest) ? rest : null, detail: null };
  const view = rest.slice(0, slash);
  if (!isViewId(view)) return { view: null, detail: null };
  const detail = decodeDetail(rest.slice(slash + 1))?.trim() ?? '';
  return { view, detail: detail === '' ? null : detail };
}

/** The web view percent-encodes what goes into a hash; a malformed escape names no detail. */
function decodeDetail(encoded: string): string | null {
  try {
    return decodeURIComponent(encoded);
  } catch {
    return null;
  }
}

export function routeHash(view: ViewId, detail: string | null = null): string {
  return detail === null ? `#/${view}` : `#/${view}/${encodeURIComponent(detail)}`;
}

export const detailLabel = 'Detalle del reto';

/** The top bar's heading: the view's label, or the detail screen's while it is shown. */
export function frameHeading(view: ViewId, detail: string | null): string {
  return view === 'challenges' && detail !== null ? detailLabel : viewLabel(view);
}

export function documentTitle(view: ViewId, detail: string | null): string {
  return `${frameHeading(view, detail)} · Brivel`;
}
