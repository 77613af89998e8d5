#pragma once
// BLAS and LAPACK on the calling thread. The fit spreads its independent pieces (folds,
// bootstrap replicates) over the cores itself; OpenBLAS's own threads would compete
// with them, and they spin in the scheduler waiting for work, even in a run that never
// calls BLAS.
namespace matfit {

/// Makes every later BLAS and LAPACK call run on the calling thread, and ends the
/// threads OpenBLAS started when it was loaded. Runs once, before main, in every program
/// that fits (the ridge equations call it); later calls do nothing.
void runBlasOnCallingThread();

}  // namespace matfit
