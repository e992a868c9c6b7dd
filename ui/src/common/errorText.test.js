import { describe, expect, it } from 'vitest';
import { errorText, quotedErrorText } from './errorText.js';

describe('error texts', () => {
  const refusal = 'Ungültiges Argument "spool" für save_spool';

  it.each([
    // name, error, plain text, quoted text
    ['a refusal from the bridge', refusal, refusal, '"Ungültiges Argument \\"spool\\" für save_spool"'],
    ['a line break in a refusal', 'eins\nzwei', 'eins\nzwei', '"eins\\nzwei"'],
    ['an empty refusal', '', '', '""'],
    ['a parser error', new SyntaxError('Unexpected end of JSON input'), 'Unexpected end of JSON input', 'Unexpected end of JSON input'],
    ['an object with a message', { message: 'kaputt' }, 'kaputt', 'kaputt'],
    ['an object without a message', { code: 3 }, '[object Object]', '[object Object]'],
    ['undefined', undefined, 'undefined', 'undefined'],
  ])('%s', (_name, error, plain, quoted) => {
    expect(errorText(error)).toBe(plain);
    expect(quotedErrorText(error)).toBe(quoted);
  });
});
