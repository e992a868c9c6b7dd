export default function ProjectsPage() {
  return (
    <section class="placeholder-page">
      <h1>Projekte</h1>
      <p>Hier entsteht die Projektverwaltung.</p>
    </section>
  );
}
