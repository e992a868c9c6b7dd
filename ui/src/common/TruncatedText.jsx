// One line of text that ends in "…" inside its column (the .truncate rule of
// style.css) and carries the whole text as its tooltip, so a cut text can
// still be read without opening anything.
export default function TruncatedText({ text, as: Tag = 'span', className }) {
  if (text === null || text === undefined || text === '') return null;
  const whole = String(text);
  return (
    <Tag class={className ? `truncate ${className}` : 'truncate'} title={whole}>
      {whole}
    </Tag>
  );
}
