import { NAVIGATION } from './navigation.js';

export default function Sidebar({ currentPage, onNavigate }) {
  return (
    <nav class="sidebar" aria-label="Navigation">
      <div class="sidebar-title">Trolvin</div>
      <ul class="sidebar-items">
        {NAVIGATION.map(({ id, label }) => {
          const active = id === currentPage;
          return (
            <li key={id}>
              <button
                type="button"
                class={active ? 'sidebar-item active' : 'sidebar-item'}
                aria-current={active ? 'page' : undefined}
                onClick={() => onNavigate(id)}
              >
                {label}
              </button>
            </li>
          );
        })}
      </ul>
    </nav>
  );
}
