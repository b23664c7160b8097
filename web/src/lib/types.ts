// The JSON values the backend commands answer and accept. Keys are the backend's camelCase keys;
// every result key is always present, with null for an absent value.

/** A local calendar date, "YYYY-MM-DD". */
export type DateKey = string;
/** An RFC 3339 UTC timestamp with whole seconds and "Z". */
export type Timestamp = string;

export type Periodicity = 'daily' | 'weekly' | 'custom';
export type MissedPolicy = 'mark_missed' | 'keep_pending';
export type MarkStatus = 'done' | 'missed';
/** A mark, or "skipped": the period is excused, out of totals and streaks. */
export type CheckinStatus = MarkStatus | 'skipped';
/** "paused": a pause covers the period and it is not marked done or skipped. */
export type PeriodStatus = CheckinStatus | 'paused' | 'pending';
export type Priority = 'high' | 'medium' | 'low';
export type UrgencyClass = 'overdue' | 'today' | 'soon' | 'later' | 'none';
export type ThemeChoice = 'system' | 'light' | 'dark';
export type ChallengeFilter = 'active' | 'archived' | 'all';
export type TaskFilter = 'open' | 'completed' | 'all';
export type Granularity = 'weekly' | 'monthly';

export interface Challenge {
  id: string;
  name: string;
  description: string | null;
  periodicity: Periodicity;
  intervalDays: number;
  startDate: DateKey;
  endDate: DateKey | null;
  totalPeriods: number | null;
  weeklyTarget: number | null;
  missedPolicy: MissedPolicy;
  archivedAt: Timestamp | null;
  createdAt: Timestamp;
  updatedAt: Timestamp;
}

export interface NewChallengeDto {
  id: string;
  name: string;
  description?: string | null;
  periodicity: Periodicity;
  intervalDays: number;
  startDate: DateKey;
  endDate?: DateKey | null;
  totalPeriods?: number | null;
  weeklyTarget?: number | null;
  missedPolicy: MissedPolicy;
}

/** Absent keeps the stored value; null clears the four nullable fields. */
export interface UpdateChallengeDto {
  name?: string;
  description?: string | null;
  periodicity?: Periodicity;
  intervalDays?: number;
  startDate?: DateKey;
  endDate?: DateKey | null;
  totalPeriods?: number | null;
  weeklyTarget?: number | null;
  missedPolicy?: MissedPolicy;
}

export interface PeriodRow {
  periodIndex: number;
  periodStart: DateKey;
  periodEnd: DateKey;
  status: PeriodStatus;
}

export interface Checkin {
  id: number;
  challengeId: string;
  periodIndex: number;
  periodStart: DateKey;
  periodEnd: DateKey;
  status: CheckinStatus;
  markedAt: Timestamp;
  markedOn: DateKey;
}

export interface SetPeriodStatusDto {
  challengeId: string;
  periodIndex: number;
  status: CheckinStatus;
}

export interface ClearPeriodStatusDto {
  challengeId: string;
  periodIndex: number;
}

export interface Task {
  id: string;
  title: string;
  notes: string | null;
  dueDate: DateKey | null;
  priority: Priority;
  completedAt: Timestamp | null;
  createdAt: Timestamp;
  updatedAt: Timestamp;
}

/** A task as lists show it: with its urgency class (null once completed) and days to its due date. */
export interface TaskView extends Task {
  class: UrgencyClass | null;
  daysUntilDue: number | null;
}

export interface NewTaskDto {
  id: string;
  title: string;
  notes?: string | null;
  dueDate?: DateKey | null;
  priority: Priority;
}

/** Absent keeps the stored value; null clears `notes` or `dueDate`. */
export interface UpdateTaskDto {
  title?: string;
  notes?: string | null;
  dueDate?: DateKey | null;
  priority?: Priority;
}

export interface TodayChallenge {
  id: string;
  name: string;
  description: string | null;
  periodicity: Periodicity;
  intervalDays: number;
  periodIndex: number;
  periodStart: DateKey;
  periodEnd: DateKey;
  status: PeriodStatus;
  isDone: boolean;
  currentStreak: number;
  canMark: boolean;
}

export interface TodaySnapshot {
  date: DateKey;
  challenges: TodayChallenge[];
  summary: { done: number; total: number; currentStreak: number; globalStreak: number };
  tasks: TaskView[];
  alerts: { overdueCount: number; dueTodayCount: number; pendingTodayCount: number };
}

export interface StatsRange {
  from: DateKey;
  to: DateKey;
}

export interface ChallengeStats {
  challengeId: string;
  name: string;
  done: number;
  total: number;
  percentage: number | null;
  currentStreak: number;
  maxStreak: number;
}

export interface StatsOverview {
  currentStreak: number;
  maxStreak: number;
  activeChallenges: number;
  percentage: number | null;
  challenges: ChallengeStats[];
}

export interface SeriesBucket {
  label: string;
  start: DateKey;
  end: DateKey;
  done: number;
  total: number;
  percentage: number | null;
  deltaPoints: number | null;
}

export interface HeatmapDay {
  date: DateKey;
  count: number;
  level: number;
}

export interface Settings {
  theme: ThemeChoice;
  notificationsEnabled: boolean;
  reminderTime: string;
  lastNotifiedOn: DateKey | null;
  lastRolloverOn: DateKey | null;
  schemaHint: number;
  updatesAutoCheck: boolean;
  lastUpdateCheckOn: DateKey | null;
}

/** Absent or null leaves a setting unchanged; the backend refuses any other key. */
export interface SettingsPatchDto {
  theme?: ThemeChoice;
  reminderTime?: string;
  notificationsEnabled?: boolean;
  updatesAutoCheck?: boolean;
}

export interface ExportSummary {
  path: string;
  bytes: number;
  challenges: number;
  checkins: number;
  tasks: number;
}

export interface ImportSummary {
  challenges: number;
  checkins: number;
  tasks: number;
}

/** What a backup file holds, read and checked as an import would, without importing it. */
export interface BackupContents {
  /** The file's own `exportedAt` text, as written (RFC 3339 when the file is Brivel's). */
  exportedAt: string;
  appVersion: string;
  challenges: number;
  checkins: number;
  tasks: number;
}

export type UpdateStatus = 'uptodate' | 'available' | 'error';

export interface UpdateCheckResult {
  status: UpdateStatus;
  currentVersion: string;
  version: string | null;
  date: string | null;
  notes: string | null;
  rid: number | null;
  message: string | null;
}

export type PermissionStatus = 'granted' | 'denied' | 'unsupported' | 'unknown';

export interface NotificationPermission {
  status: PermissionStatus;
  notificationsEnabled: boolean;
}

export interface AppInfo {
  name: string;
  version: string;
  platform: string;
  arch: string;
}

export type DataScope = 'challenges' | 'tasks' | 'settings' | 'all';

/** The one typed list of backend events and their payloads. */
export interface BackendEvents {
  'data-changed': { scope?: string } | null;
  'day-changed': { date?: DateKey } | null;
  'update-check': UpdateCheckResult;
}

export type BackendEventName = keyof BackendEvents;

/** The run of pauses that holds today for a challenge; endDate null: until it is resumed. */
export interface PauseSpan {
  startDate: DateKey;
  endDate: DateKey | null;
}

export interface Challenge {
  /** Present only while today lies inside a pause that applies to the challenge. */
  pause?: PauseSpan;
}

export interface PeriodRow {
  /** Present only when the period has a note. */
  note?: string;
  /** Present (true) only when a pause covers the period. */
  paused?: boolean;
}

export interface TodayChallenge {
  /** Present only while today is paused for the challenge. */
  pause?: PauseSpan;
}

/** A pause of one challenge, or of all of them when `challengeId` is null. */
export interface Pause {
  id: string;
  challengeId: string | null;
  startDate: DateKey;
  endDate: DateKey | null;
  createdAt: Timestamp;
  updatedAt: Timestamp;
}

export interface NewPauseDto {
  id: string;
  challengeId: string | null;
  startDate: DateKey;
  endDate: DateKey | null;
}

/** Absent keeps the stored value; a null `endDate` makes the pause last until it is resumed. */
export interface UpdatePauseDto {
  challengeId?: string | null;
  startDate?: DateKey;
  endDate?: DateKey | null;
}

/** A note of up to 500 characters; null (or an empty text) clears it. */
export interface SetPeriodNoteDto {
  challengeId: string;
  periodIndex: number;
  note: string | null;
}

export interface PeriodNote {
  challengeId: string;
  periodIndex: number;
  note: string | null;
}

/** A challenge goes on: a later end date, or more periods, as it was defined. */
export type ExtendChallengeDto = { endDate: DateKey } | { totalPeriods: number };
