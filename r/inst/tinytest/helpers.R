# Reading the reference files (bit patterns as 16 hex digits) into doubles
# and comparing results bit for bit.
data_lines <- function(name) {
  path <- system.file("tinytest", "data", name, package = "vrqwuerf")
  if (!nzchar(path)) path <- file.path("data", name)
  lines <- readLines(path)
  lines <- lines[nzchar(lines) & !startsWith(lines, "#")]
  do.call(rbind, strsplit(lines, " ", fixed = TRUE))
}

hex_to_double <- function(h) {
  all <- paste(h, collapse = "")
  bytes <- strtoi(substring(all, seq(1, nchar(all), 2), seq(2, nchar(all), 2)), 16L)
  readBin(as.raw(bytes), "double", n = length(h), size = 8, endian = "big")
}

double_to_hex <- function(x) {
  b <- as.character(writeBin(as.double(x), raw(), size = 8, endian = "big"))
  vapply(split(b, rep(seq_along(x), each = 8)), paste, character(1), collapse = "")
}

# The elements where got differs from the expected bit patterns; an
# expected NaN matches any NaN.
bit_mismatches <- function(got, expected_hex) {
  expected <- hex_to_double(expected_hex)
  same <- double_to_hex(got) == expected_hex | (is.nan(expected) & is.nan(got))
  which(!same)
}
