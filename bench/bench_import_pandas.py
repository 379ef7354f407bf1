"""The import benchmark's second yardstick: pandas' read_csv of the close column of a MetaTrader
CSV (no header; date, time, open, high, low, close, volume). Prints the number of rows and the
last close, as the other two programs do."""
import sys

import pandas as pd

if len(sys.argv) != 2:
    sys.exit("usage: bench_import_pandas.py FILE.csv")
closes = pd.read_csv(sys.argv[1], header=None, usecols=[5]).iloc[:, 0]
print(len(closes), closes.iloc[-1])
