// A mailbox reading class without a constructor that takes no arguments.
public class KVReadMail {
    public KVReadMail(String mailbox) {}
    public String GetErrorMsg() { return "unreachable"; }
}
