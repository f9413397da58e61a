// bnsquery: information on the magnetic space groups of the database.
#include "bnsquery/bns_query.h"

int main() { return bnsquery::BNS_Query_Main(); }
