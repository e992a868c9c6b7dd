// A number field that takes "21,99" as well as "21.99" whatever the web
// view's locale: a text field read by the page (parseDecimal), showing its
// value with a decimal comma. Text that is no number, or has more decimals
// than the field keeps, blocks the form's save; the field is marked, with its
// reason, only once a save was tried.
import { useEffect, useLayoutEffect, useRef, useState } from 'preact/hooks';
import { decimalFieldProblem, decimalFieldText, parseDecimal } from './numbers.js';

function sameNumber(a, b) {
  return (Number.isNaN(a) && Number.isNaN(b)) || a === b;
}

function typedNumber(text) {
  return parseDecimal(text) ?? Number.NaN;
}

// value: a number, NaN for none; onChange gets the typed number, NaN for an
// empty field or text that is no number.
export default function DecimalField({ id, value, onChange, places = 2, min = null, messageClass = 'field-message', ...inputProps }) {
  const [text, setText] = useState(decimalFieldText(value));
  const [saveTried, setSaveTried] = useState(false);
  const input = useRef(null);
  // Follows the form when the value is changed from outside, keeping what is
  // typed on the way ("1," before "1,5").
  useEffect(() => {
    setText((current) => (sameNumber(typedNumber(current), value) ? current : decimalFieldText(value)));
  }, [value]);
  const problem = decimalFieldProblem(text, { places, min });
  useLayoutEffect(() => {
    input.current?.setCustomValidity(problem ?? '');
  }, [problem]);
  const shown = saveTried && problem;
  return (
    <>
      <input
        ref={input}
        id={id}
        type="text"
        inputMode="decimal"
        {...inputProps}
        value={text}
        onInput={(event) => {
          const typed = event.currentTarget.value;
          setText(typed);
          onChange(typed.trim() === '' ? Number.NaN : typedNumber(typed));
        }}
        onInvalid={() => setSaveTried(true)}
        {...(shown ? { 'aria-invalid': 'true', 'aria-describedby': `${id}-message` } : {})}
      />
      {shown && (
        <small id={`${id}-message`} class={messageClass}>
          {problem}
        </small>
      )}
    </>
  );
}
