// The consumer as a module that a host opens with dlopen.
#include "consumer_run.h"

extern "C" __attribute__((visibility("default"))) int rzxml2_consumer_run() { return RunConsumer(); }
