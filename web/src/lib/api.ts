// One thin, typed call per backend command: the command name and one object of named arguments,
// answered with the command's JSON result or rejected with its error value.

import { backend } from './backend';
import type {
  AppInfo,
  BackupContents,
  Challenge,
  ChallengeFilter,
  ChallengeStats,
  Checkin,
  ClearPeriodStatusDto,
  DateKey,
  ExtendChallengeDto,
  ExportSummary,
  Granularity,
  HeatmapDay,
  ImportSummary,
  NewChallengeDto,
  NewPauseDto,
  NewTaskDto,
  NotificationPermission,
  Pause,
  PeriodNote,
  PeriodRow,
  SeriesBucket,
  SetPeriodNoteDto,
  SetPeriodStatusDto,
  Settings,
  SettingsPatchDto,
  StatsOverview,
  StatsRange,
  Task,
  TaskFilter,
  TaskView,
  ThemeChoice,
  TodaySnapshot,
  UpdateChallengeDto,
  UpdateCheckResult,
  UpdatePauseDto,
  UpdateTaskDto,
} from './types';

function call<T>(command: string, args: Record<string, unknown> = {}): Promise<T> {
  return backend().invoke(command, args) as Promise<T>;
}

export const api = {
  appInfo: () => call<AppInfo>('app_info'),

  listChallenges: (filter: ChallengeFilter) => call<Challenge[]>('list_challenges', { filter }),
  getChallenge: (id: string) => call<Challenge>('get_challenge', { id }),
  createChallenge: (input: NewChallengeDto) => call<Challenge>('create_challenge', { input }),
  updateChallenge: (id: string, input: UpdateChallengeDto) =>
    call<Challenge>('update_challenge', { id, input }),
  deleteChallenge: (id: string) => call<null>('delete_challenge', { id }),
  setChallengeArchived: (id: string, archived: boolean) =>
    call<Challenge>('set_challenge_archived', { id, archived }),
  listChallengePeriods: (id: string) => call<PeriodRow[]>('list_challenge_periods', { id }),
  setPeriodStatus: (input: SetPeriodStatusDto) => call<Checkin>('set_period_status', { input }),
  clearPeriodStatus: (input: ClearPeriodStatusDto) => call<null>('clear_period_status', { input }),

  listTasks: (filter: TaskFilter) => call<TaskView[]>('list_tasks', { filter }),
  getTask: (id: string) => call<Task>('get_task', { id }),
  createTask: (input: NewTaskDto) => call<Task>('create_task', { input }),
  updateTask: (id: string, input: UpdateTaskDto) => call<Task>('update_task', { id, input }),
  setTaskCompleted: (id: string, completed: boolean) =>
    call<Task>('set_task_completed', { id, completed }),
  deleteTask: (id: string) => call<null>('delete_task', { id }),

  todaySnapshot: () => call<TodaySnapshot>('today_snapshot'),
  statsOverview: (range: StatsRange) => call<StatsOverview>('stats_overview', { range }),
  statsChallenge: (challengeId: string, range: StatsRange) =>
    call<ChallengeStats>('stats_challenge', { challengeId, range }),
  statsSeries: (granularity: Granularity, buckets: number) =>
    call<SeriesBucket[]>('stats_series', { granularity, buckets }),
  statsHeatmap: (from: DateKey, to: DateKey) => call<HeatmapDay[]>('stats_heatmap', { from, to }),

  getSettings: () => call<Settings>('get_settings'),
  updateSettings: (patch: SettingsPatchDto) => call<Settings>('update_settings', { patch }),
  setTheme: (theme: ThemeChoice) => call<Settings>('set_theme', { theme }),
  ensureNotificationPermission: () =>
    call<NotificationPermission>('ensure_notification_permission'),

  exportBackup: (path: string) => call<ExportSummary>('export_backup', { path }),
  importBackup: (path: string) => call<ImportSummary>('import_backup', { path }),
  inspectBackup: (path: string) => call<BackupContents>('inspect_backup', { path }),
  checkUpdates: () => call<UpdateCheckResult>('check_updates'),

  extendChallenge: (id: string, extension: ExtendChallengeDto) =>
    call<Challenge>('extend_challenge', { id, ...extension }),
  setPeriodNote: (input: SetPeriodNoteDto) => call<PeriodNote>('set_period_note', { input }),
  listPauses: (challengeId?: string) =>
    call<Pause[]>('list_pauses', challengeId === undefined ? {} : { challengeId }),
  createPause: (input: NewPauseDto) => call<Pause>('create_pause', { input }),
  updatePause: (id: string, input: UpdatePauseDto) => call<Pause>('update_pause', { id, input }),
  deletePause: (id: string) => call<null>('delete_pause', { id }),
} as const;

export type Api = typeof api;
