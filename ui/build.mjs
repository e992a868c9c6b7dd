// Bundles the page into dist/: index.html, one script (app.js), one stylesheet (app.css).
import { build } from 'esbuild';
import { copyFileSync, mkdirSync } from 'node:fs';

const outdir = new URL('./dist/', import.meta.url).pathname;
mkdirSync(outdir, { recursive: true });

await build({
  entryPoints: { app: 'src/frame/main.jsx' },
  bundle: true,
  format: 'esm',
  target: 'es2022',
  minify: true,
  sourcemap: false,
  outdir,
  jsx: 'automatic',
  jsxImportSource: 'preact',
  loader: { '.svg': 'text' },
  logLevel: 'warning',
});
copyFileSync(new URL('./index.html', import.meta.url), `${outdir}/index.html`);
