// What the settings view knows of the running program: asked for once each time it is shown and
// read by "Acerca de" and "Actualizaciones".

import type { AppInfo } from '../../lib/types';

export type AppInfoState =
  { status: 'loading' } | { status: 'failed' } | { status: 'ready'; info: AppInfo };
