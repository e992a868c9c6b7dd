// How the page shows an error. The bridge delivers a command's refusal as its
// plain text; anything else that was thrown is shown by its message.
export function errorText(error) {
  if (typeof error === 'string') return error;
  return typeof error?.message === 'string' ? error.message : String(error);
}

// For the alerts that show a refusal as a JSON value: a string in double
// quotes with JSON escapes, so that blanks and quotes inside it stay visible.
export function quotedErrorText(error) {
  return typeof error === 'string' ? JSON.stringify(error) : errorText(error);
}
