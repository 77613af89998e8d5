# Times cv.glmnet's ridge fit on a data file as matfit reads it: features first, the
# property last, 51 λ values and 5 folds in file order like matfit's search. Prints the
# seconds of the fit alone (reading the file is not timed). Used by script/bench.
args <- commandArgs(trailingOnly = TRUE)
suppressPackageStartupMessages(library(glmnet))
data <- read.csv(args[1], fileEncoding = "GBK", check.names = FALSE)
x <- as.matrix(data[, -ncol(data)])
y <- data[[ncol(data)]]
n <- nrow(x)
folds <- pmin(floor(seq_len(n) - 1) %/% (n %/% 5) + 1, 5)
# matfit's λ weighs the penalty against the standardised sum of squares, glmnet's against
# the mean square: dividing by n puts the grid on about the same scale (only the timing is
# compared, not the chosen λ).
lambdas <- rev(seq(1e-6, 10, length.out = 51)) / n
seconds <- system.time(cv.glmnet(x, y, alpha = 0, lambda = lambdas, foldid = folds, standardize = TRUE))[["elapsed"]]
cat(sprintf("%.3f\n", seconds))
