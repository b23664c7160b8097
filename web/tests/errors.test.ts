import { describe, expect, it } from 'vitest';

import { classifyUpdaterError, errorText, normaliseError } from '../src/lib/errors';

describe('errorText', () => {
  it.each([
    ['validation', 'Los datos no son válidos.'],
    ['not_found', 'No se ha encontrado el elemento.'],
    ['conflict', 'Ya existe un elemento con esos datos.'],
    ['db', 'Error de base de datos. Inténtalo de nuevo.'],
    ['io', 'Error de lectura o escritura. Inténtalo de nuevo.'],
    ['unsupported', 'Operación no compatible con esta versión.'],
    [
      'updater_signature',
      'La actualización no es válida: no se pudo verificar su firma. No se instalará.',
    ],
    [
      'updater_network',
      'No se pudo descargar la actualización. Comprueba tu conexión e inténtalo de nuevo.',
    ],
    ['updater_install', 'No se pudo instalar la actualización. Inténtalo de nuevo.'],
    ['something_else', 'Ha ocurrido un error inesperado.'],
  ])('shows the base text of code %s alone when there is no message', (code, text) => {
    expect(errorText({ code, message: '' })).toBe(text);
  });

  it.each([
    // Sentences the backend wrote for the user stand alone, without field or base text.
    [
      'conflict',
      'No se puede cambiar la estructura de un reto con marcas.',
      'periodicity',
      'No se puede cambiar la estructura de un reto con marcas.',
    ],
    [
      'validation',
      'El nombre es obligatorio y debe tener entre 1 y 120 caracteres.',
      'name',
      'El nombre es obligatorio y debe tener entre 1 y 120 caracteres.',
    ],
    [
      'io',
      'No se pudo leer la copia «a.json»: Permission denied.',
      undefined,
      'No se pudo leer la copia «a.json»: Permission denied.',
    ],
    ['validation', '¿Fecha 2024-02-30?', 'dueDate', '¿Fecha 2024-02-30?'],
    [
      'validation',
      '  La hora debe tener el formato HH:MM. ',
      undefined,
      'La hora debe tener el formato HH:MM.',
    ],
    // Technical messages only explain the base text, behind the field.
    [
      'validation',
      'missing field `title`',
      'title',
      'title: Los datos no son válidos. (missing field `title`)',
    ],
    [
      'db',
      'database is locked',
      undefined,
      'Error de base de datos. Inténtalo de nuevo. (database is locked)',
    ],
    [
      'not_found',
      'task 1f0c not found',
      undefined,
      'No se ha encontrado el elemento. (task 1f0c not found)',
    ],
    [
      'io',
      'no se pudo enviar la notificación: org.freedesktop.DBus.Error.ServiceUnknown',
      undefined,
      'Error de lectura o escritura. Inténtalo de nuevo. (no se pudo enviar la notificación: org.freedesktop.DBus.Error.ServiceUnknown)',
    ],
    // Capitalised but no sentence: one word, or no stop at its end.
    ['db', 'Interrupted.', undefined, 'Error de base de datos. Inténtalo de nuevo. (Interrupted.)'],
    [
      'conflict',
      'UNIQUE constraint failed: tasks.id',
      undefined,
      'Ya existe un elemento con esos datos. (UNIQUE constraint failed: tasks.id)',
    ],
  ])('code %s with message %j and field %s reads %j', (code, message, field, text) => {
    const details = field === undefined ? undefined : { field };
    expect(errorText({ code, message, details })).toBe(text);
  });

  it('leaves out a message equal to the base text', () => {
    const error = { code: 'not_found', message: 'No se ha encontrado el elemento.' };
    expect(errorText(error)).toBe('No se ha encontrado el elemento.');
  });

  it('ignores an empty field and details that are not a field', () => {
    expect(errorText({ code: 'conflict', message: '', details: { field: '' } })).toBe(
      'Ya existe un elemento con esos datos.',
    );
    expect(
      errorText({ code: 'validation', message: 'x', details: { cause: 'missing field' } }),
    ).toBe('Los datos no son válidos. (x)');
    expect(errorText({ code: 'validation', message: '', details: { field: 7 } })).toBe(
      'Los datos no son válidos.',
    );
  });

  it('shows a plain-text rejection of the shell as a database error with the text in brackets', () => {
    expect(errorText('unknown command: nope')).toBe(
      'Error de base de datos. Inténtalo de nuevo. (unknown command: nope)',
    );
  });

  it('shows a thrown error object as a database error with its message', () => {
    expect(errorText(new TypeError('boom'))).toBe(
      'Error de base de datos. Inténtalo de nuevo. (boom)',
    );
  });

  it('shows an unknown code as the unexpected error, keeping the message', () => {
    expect(errorText({ code: 'weird', message: 'detail' })).toBe(
      'Ha ocurrido un error inesperado. (detail)',
    );
  });
});

describe('normaliseError', () => {
  it('passes an object with a text code unchanged', () => {
    const details = { field: 'title' };
    expect(normaliseError({ code: 'validation', message: 'm', details })).toEqual({
      code: 'validation',
      message: 'm',
      details,
    });
  });

  it('turns an object whose code is not text into a database error', () => {
    expect(normaliseError({ code: 5, message: 'odd' })).toEqual({ code: 'db', message: 'odd' });
  });

  it('turns any other value into a database error with its text form', () => {
    expect(normaliseError(42)).toEqual({ code: 'db', message: '42' });
    expect(normaliseError(null)).toEqual({ code: 'db', message: 'null' });
  });
});

describe('classifyUpdaterError', () => {
  it.each([
    ['the signature was not valid', 'updater_signature'],
    ['Update is signed for version 2.0.0', 'updater_signature'],
    ['wrong SIGNED VERSION in file', 'updater_signature'],
    ['Minisign error', 'updater_signature'],
    ['invalid Public Key', 'updater_signature'],
    ['unknown key id', 'updater_signature'],
    ['error sending request for url', 'updater_network'],
    ['dns error: failed to lookup', 'updater_network'],
    ['Connection refused', 'updater_network'],
    ['tcp connect error', 'updater_network'],
    ['operation timed out', 'updater_network'],
    ['Timeout while downloading', 'updater_network'],
    ['Network is unreachable', 'updater_network'],
    ['download request failed with status 404', 'updater_network'],
    ['HTTP status 500', 'updater_network'],
    ['could not extract the archive', 'updater_install'],
    ['', 'updater_install'],
  ])('classifies "%s" as %s', (message, code) => {
    const classified = classifyUpdaterError(new Error(message));
    expect(classified.code).toBe(code);
    expect(errorText(classified)).toBe(errorText({ code, message: '' }));
  });

  it('prefers the signature class over the network class when both match', () => {
    expect(classifyUpdaterError('http download ok but signature mismatch').code).toBe(
      'updater_signature',
    );
  });

  it('reads the message of a plain string and of an error value', () => {
    expect(classifyUpdaterError('connection reset').code).toBe('updater_network');
    expect(classifyUpdaterError({ code: 'io', message: 'minisign failed' }).code).toBe(
      'updater_signature',
    );
  });
});
