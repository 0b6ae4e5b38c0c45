// Build settings injected by Vite from config/endpoints.json.
declare const __API_BASE_URL__: string;
declare const __PORTRAIT_CACHE_BASE__: string;
declare const __APP_VERSION__: string;
