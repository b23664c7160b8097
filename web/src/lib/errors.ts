// Turns whatever a backend call rejected with into one Spanish sentence for the user.

export type ErrorCode =
  | 'validation'
  | 'not_found'
  | 'conflict'
  | 'db'
  | 'io'
  | 'unsupported'
  | 'updater_signature'
  | 'updater_network'
  | 'updater_install';

/** The three things read from a rejection: code, message and the offending field, if any. */
export interface ErrorValue {
  code: string;
  message: string;
  details?: unknown;
}

const baseTexts: Record<ErrorCode, string> = {
  validation: 'Los datos no son válidos.',
  not_found: 'No se ha encontrado el elemento.',
  conflict: 'Ya existe un elemento con esos datos.',
  db: 'Error de base de datos. Inténtalo de nuevo.',
  io: 'Error de lectura o escritura. Inténtalo de nuevo.',
  unsupported: 'Operación no compatible con esta versión.',
  updater_signature:
    'La actualización no es válida: no se pudo verificar su firma. No se instalará.',
  updater_network:
    'No se pudo descargar la actualización. Comprueba tu conexión e inténtalo de nuevo.',
  updater_install: 'No se pudo instalar la actualización. Inténtalo de nuevo.',
};

const unexpected = 'Ha ocurrido un error inesperado.';

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null;
}

function isErrorCode(code: string): code is ErrorCode {
  return Object.hasOwn(baseTexts, code);
}

/**
 * An object with a text `code` is taken as it is (the backend's AppError); an error object
 * (an Error, or anything with a text `message`) becomes a database error with its message;
 * anything else, such as the shell's plain-text rejections, a database error with its text.
 */
export function normaliseError(error: unknown): ErrorValue {
  if (isRecord(error) && typeof error.code === 'string') {
    return {
      code: error.code,
      message: typeof error.message === 'string' ? error.message : '',
      details: error.details,
    };
  }
  if (error instanceof Error) return { code: 'db', message: error.message };
  if (isRecord(error) && typeof error.message === 'string') {
    return { code: 'db', message: error.message };
  }
  return { code: 'db', message: String(error) };
}

export function baseText(code: string): string {
  return isErrorCode(code) ? baseTexts[code] : unexpected;
}

function fieldOf(details: unknown): string | null {
  if (!isRecord(details)) return null;
  const field = details.field;
  return typeof field === 'string' && field !== '' ? field : null;
}

// A message the backend wrote for the user: a sentence, beginning with a capital letter (or an
// opening ¿ or ¡) and ending with its stop, such as "No se puede cambiar la estructura de un reto
// con marcas." Such a message says everything; the base text in front of it could even be false
// (a refused edit is no conflict of equal data). A lower-case, unpunctuated or one-word message is
// technical (a database or system error text) and only explains the base text.
const userSentence = /^[¿¡]?\p{Lu}\S*\s.*[.!?…][»”")]?$/su;

/** Whether `message` is a sentence written for the user, to be shown alone. */
export function isUserSentence(message: string): boolean {
  return userSentence.test(message.trim());
}

/**
 * The backend's message alone when it is a sentence for the user; otherwise "field: base text
 * (message)", each part only where it adds something.
 */
export function errorText(error: unknown): string {
  const value = normaliseError(error);
  if (isUserSentence(value.message)) return value.message.trim();
  const base = baseText(value.code);
  const field = fieldOf(value.details);
  let text = field === null ? base : `${field}: ${base}`;
  if (value.message !== '' && value.message !== base) text += ` (${value.message})`;
  return text;
}

const signatureWords = [
  'signature',
  'signed for version',
  'signed version',
  'minisign',
  'public key',
  'key id',
];
const networkWords = [
  'error sending request',
  'dns error',
  'connection',
  'connect error',
  'timed out',
  'timeout',
  'network',
  'download request failed',
  'http',
];

function messageOf(failure: unknown): string {
  if (typeof failure === 'string') return failure;
  if (failure instanceof Error) return failure.message;
  if (isRecord(failure) && typeof failure.message === 'string') return failure.message;
  return String(failure);
}

/** An updater failure, classified by the words of its message; its message is the base text. */
export function classifyUpdaterError(failure: unknown): ErrorValue {
  const message = messageOf(failure).toLowerCase();
  const has = (words: string[]) => words.some((word) => message.includes(word));
  const code: ErrorCode = has(signatureWords)
    ? 'updater_signature'
    : has(networkWords)
      ? 'updater_network'
      : 'updater_install';
  return { code, message: baseTexts[code] };
}
