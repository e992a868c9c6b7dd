// The formats an export is written in, and the choice among them.
export const EXPORT_FORMATS = [
  { value: 'csv', label: 'CSV' },
  { value: 'csv-de', label: 'CSV (Excel, deutsch)' },
  { value: 'json', label: 'JSON' },
];

export default function FormatSelect({ value, onChange }) {
  return (
    <select
      class="exchange-format"
      aria-label="Exportformat"
      value={value}
      onChange={(event) => onChange(event.currentTarget.value)}
    >
      {EXPORT_FORMATS.map((choice) => (
        <option key={choice.value} value={choice.value}>
          {choice.label}
        </option>
      ))}
    </select>
  );
}
