import { describe, expect, it } from 'vitest';

import {
  enableRefusedToast,
  notificationSwitchDisabled,
  offersPermissionRequest,
  permissionText,
  requestAnswerToast,
} from '../src/lib/notification-permission';

describe('the permission as the settings view shows it', () => {
  it.each([
    // status, text, tone, request button offered, toast after turning the switch on, answer toast
    [
      'granted',
      'Concedido',
      'success',
      false,
      null,
      ['success', 'Permiso de notificaciones concedido.'],
    ],
    [
      'denied',
      'Denegado',
      'danger',
      true,
      'Permiso de notificaciones denegado.',
      ['error', 'Permiso denegado. Actívalo en los ajustes del sistema.'],
    ],
    [
      'unsupported',
      'No compatible',
      'danger',
      false,
      'Notificaciones no compatibles con esta plataforma.',
      ['error', 'Notificaciones no compatibles con esta plataforma.'],
    ],
    [
      'unknown',
      'No se pudo comprobar',
      'neutral',
      true,
      'No se ha podido comprobar el permiso. Inténtalo de nuevo.',
      ['error', 'No se ha podido comprobar el permiso. Inténtalo de nuevo.'],
    ],
    [
      'prompt',
      'No solicitado',
      'neutral',
      true,
      'No se ha podido comprobar el permiso. Inténtalo de nuevo.',
      ['error', 'No se ha podido comprobar el permiso. Inténtalo de nuevo.'],
    ],
    [
      null,
      'No solicitado',
      'neutral',
      true,
      'No se ha podido comprobar el permiso. Inténtalo de nuevo.',
      ['error', 'No se ha podido comprobar el permiso. Inténtalo de nuevo.'],
    ],
  ] as const)('%j reads %j', (status, text, tone, offered, refused, [severity, message]) => {
    expect(permissionText(status)).toEqual({ text, tone });
    expect(offersPermissionRequest(status)).toBe(offered);
    expect(enableRefusedToast(status)).toBe(refused);
    expect(requestAnswerToast(status)).toEqual({ severity, message });
  });
});

describe('notificationSwitchDisabled', () => {
  it.each([
    // status, switch on, busy, disabled
    ['granted', false, false, false],
    ['granted', true, false, false],
    ['granted', false, true, true],
    ['denied', false, false, true],
    ['denied', true, false, false],
    ['unsupported', false, false, true],
    ['unsupported', true, false, false],
    ['unknown', false, false, false],
    [null, false, false, false],
    [null, true, true, true],
  ] as const)('status %j, on %s, busy %s: disabled %s', (status, on, busy, disabled) => {
    expect(notificationSwitchDisabled(status, on, busy)).toBe(disabled);
  });
});
