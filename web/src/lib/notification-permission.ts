// The notification permission as the settings view shows it: the status text and its colour,
// when the request button and the switch are available, and the toasts that explain an answer.

/** The status before the first answer, and any status this front end does not know. */
export type PermissionShown = string | null;

export type PermissionTone = 'success' | 'danger' | 'neutral';

export function permissionText(status: PermissionShown): { text: string; tone: PermissionTone } {
  switch (status) {
    case 'granted':
      return { text: 'Concedido', tone: 'success' };
    case 'denied':
      return { text: 'Denegado', tone: 'danger' };
    case 'unsupported':
      return { text: 'No compatible', tone: 'danger' };
    case 'unknown':
      return { text: 'No se pudo comprobar', tone: 'neutral' };
    default:
      return { text: 'No solicitado', tone: 'neutral' };
  }
}

/** "Solicitar permiso" is offered until the permission is granted or known to be impossible. */
export function offersPermissionRequest(status: PermissionShown): boolean {
  return status !== 'granted' && status !== 'unsupported';
}

/**
 * The switch cannot be used while a permission request runs, nor turned on while the permission
 * is denied or unsupported (turning it off always stays possible).
 */
export function notificationSwitchDisabled(
  status: PermissionShown,
  enabled: boolean,
  busy: boolean,
): boolean {
  return busy || (!enabled && (status === 'denied' || status === 'unsupported'));
}

export interface PermissionToast {
  severity: 'success' | 'error';
  message: string;
}

const retryText = 'No se ha podido comprobar el permiso. Inténtalo de nuevo.';
const unsupportedText = 'Notificaciones no compatibles con esta plataforma.';

/** The error toast after turning the switch on without the permission; none when granted. */
export function enableRefusedToast(status: PermissionShown): string | null {
  switch (status) {
    case 'granted':
      return null;
    case 'denied':
      return 'Permiso de notificaciones denegado.';
    case 'unsupported':
      return unsupportedText;
    default:
      return retryText;
  }
}

/** The toast that answers "Solicitar permiso". */
export function requestAnswerToast(status: PermissionShown): PermissionToast {
  switch (status) {
    case 'granted':
      return { severity: 'success', message: 'Permiso de notificaciones concedido.' };
    case 'denied':
      return {
        severity: 'error',
        message: 'Permiso denegado. Actívalo en los ajustes del sistema.',
      };
    case 'unsupported':
      return { severity: 'error', message: unsupportedText };
    default:
      return { severity: 'error', message: retryText };
  }
}

/** The toasts when the permission request itself failed. */
export const enableFailedText = 'No se ha podido comprobar el permiso de notificaciones.';
export const requestFailedText = 'No se ha podido comprobar el permiso.';
