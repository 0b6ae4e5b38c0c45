import { defineConfig } from 'vite';
import solid from 'vite-plugin-solid';
import endpoints from './config/endpoints.json' with { type: 'json' };

// The page's share of the build settings; config/endpoints.json is the one source, and a release
// build passes its own addresses through the environment (cmake/ReleasePage.cmake). Inside the
// overlay the page asks the API the shell names (ui/host/endpoints.ts), so these two serve a
// plain browser and stand in for a shell that names none.
export default defineConfig({
  root: 'ui',
  base: './',
  plugins: [solid()],
  define: {
    __API_BASE_URL__: JSON.stringify(process.env.PNJ_API_BASE_URL ?? endpoints.apiBaseUrl),
    __PORTRAIT_CACHE_BASE__: JSON.stringify(process.env.PNJ_PORTRAIT_CACHE_BASE ?? endpoints.portraitCacheBase),
    __APP_VERSION__: JSON.stringify(endpoints.version),
  },
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    target: 'es2022',
    assetsInlineLimit: 0,
  },
  server: { host: '127.0.0.1', port: 47810, strictPort: false },
});
