import { defineConfig } from 'vitest/config';
import solid from 'vite-plugin-solid';

const defines = {
  __API_BASE_URL__: JSON.stringify('http://127.0.0.1:47801/'),
  __PORTRAIT_CACHE_BASE__: JSON.stringify('http://127.0.0.1:47801'),
  __APP_VERSION__: JSON.stringify('2.9.0'),
};

export default defineConfig({
  plugins: [solid()],
  define: defines,
  test: {
    projects: [
      {
        extends: true,
        test: {
          name: 'unit',
          include: ['ui/**/*.test.ts', 'ui/**/*.test.tsx', 'tools/**/*.test.ts', 'bench/**/*.test.ts'],
          environment: 'node',
        },
      },
      {
        extends: true,
        test: {
          name: 'e2e',
          include: ['e2e/**/*.test.ts'],
          environment: 'node',
          testTimeout: 60_000,
          hookTimeout: 120_000,
          fileParallelism: false,
        },
      },
      {
        extends: true,
        test: {
          name: 'bench',
          include: ['bench/**/*.bench.ts'],
          environment: 'node',
          testTimeout: 600_000,
          hookTimeout: 120_000,
          fileParallelism: false,
        },
      },
    ],
  },
});
