// A program outside the project that uses the installed library.
#include "consumer_run.h"

int main() { return RunConsumer(); }
