import { defineConfig, type Plugin, type PluginOption } from 'vite';
import react from '@vitejs/plugin-react';
import solid from 'vite-plugin-solid';
import endpoints from './config/endpoints.json' with { type: 'json' };

// Two view trees live side by side while the page moves to Solid: ui/solid is compiled by Solid's
// JSX transform, every other .tsx by React's. The folder alone decides, in the build, the tests and
// the type check (tsconfig.solid.json) alike.
const SOLID_TREE = /\/ui\/solid\/.*\.[jt]sx$/;

/** Both JSX transforms, each over its own tree. */
export function viewLayerPlugins(): PluginOption[] {
  return [react({ exclude: SOLID_TREE }), solid({ include: SOLID_TREE, exclude: /node_modules/ })];
}

/** Which view tree the page is built from: React (the shipped page) unless PNJ_VIEW_LAYER=solid. */
const solidPage = process.env.PNJ_VIEW_LAYER === 'solid';

/** Points the page's one script at the Solid tree's entry, so both pages share index.html. */
function solidEntry(): Plugin {
  return {
    name: 'pnj-solid-entry',
    // Before the page's scripts are read, so the build follows the Solid entry.
    transformIndexHtml: { order: 'pre', handler: (html) => html.replace('src="./main.tsx"', 'src="./solid/main.tsx"') },
  };
}

// The page's share of the build settings; config/endpoints.json is the one source, and a release
// build passes its own addresses through the environment (cmake/ReleasePage.cmake). Inside the
// overlay the page asks the API the shell names (ui/host/endpoints.ts), so these two serve a
// plain browser and stand in for a shell that names none.
export default defineConfig({
  root: 'ui',
  base: './',
  plugins: [...viewLayerPlugins(), solidPage && solidEntry()],
  define: {
    __API_BASE_URL__: JSON.stringify(process.env.PNJ_API_BASE_URL ?? endpoints.apiBaseUrl),
    __PORTRAIT_CACHE_BASE__: JSON.stringify(process.env.PNJ_PORTRAIT_CACHE_BASE ?? endpoints.portraitCacheBase),
    __APP_VERSION__: JSON.stringify(endpoints.version),
  },
  build: {
    outDir: solidPage ? 'dist-solid' : 'dist',
    emptyOutDir: true,
    target: 'es2022',
    assetsInlineLimit: 0,
  },
  server: { host: '127.0.0.1', port: 47810, strictPort: false },
});
