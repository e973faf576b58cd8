#include "platform/report/TRMReport.h"
