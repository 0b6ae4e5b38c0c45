import { afterAll, beforeAll } from 'vitest';
import { startSimulator, type Simulator } from '../../../tools/veltra-sim/simulator';

export interface SimulatedApi {
  simulator: Simulator;
  /** The API base as the download expects it, ending in "/". */
  apiBase: string;
}

/** A private simulator of the game-data API for the calling test file: started before its tests, stopped after them. */
export function simulatedApiForFile(): () => SimulatedApi {
  let api: SimulatedApi | undefined;
  beforeAll(async () => {
    const simulator = await startSimulator();
    api = { simulator, apiBase: simulator.baseUrl.endsWith('/') ? simulator.baseUrl : `${simulator.baseUrl}/` };
  });
  afterAll(async () => {
    await api?.simulator.stop();
  });
  return () => {
    if (api === undefined) throw new Error('the simulator is read before it was started');
    return api;
  };
}
