// Replaced by the material list.
export default function MaterialPage() {
  return <h1>Material</h1>;
}
